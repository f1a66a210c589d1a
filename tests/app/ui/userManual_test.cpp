// The user manual as a user reaches it: F1 and "Contenido" in each language
// of the interface open that language's PDF, which is sound and holds every
// chapter; a manual that is missing or that no program opens is reported
// with its path; and the manual's table of shortcuts names every action
// that has one, in every language.
#include "app/ui/shellFixture.h"

#include "app/ui/fOpenStudy.h"
#include "app/ui/studyWorkflow.h"
#include "platform/i18n.h"
#include "support/modalDriver.h"
#include "support/reportReadBack.h"
#include "support/studyFixture.h"
#include "views/ui/ChildWin.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

struct Manual {
    const char* language;
    std::vector<const char*> chapters; // in order; the shortcuts' chapter is the ninth
};

const std::vector<Manual>& manuals()
{
    static const std::vector<Manual> all = {
        {"es",
         {"Primeros pasos", "Un estudio nuevo desde la grabadora", "Importar grabaciones",
          "Preprocesamiento y procesamiento", "La ventana del estudio", "El informe",
          "Organizador, pacientes y configuración", "Mensajes de error", "Atajos de teclado",
          "Qué significan las cifras y cuánto fiarse de ellas"}},
        {"en",
         {"Getting started", "A new study from the recorder", "Importing recordings", "Pre-processing and processing",
          "The study window", "The report", "Organizer, patients and settings", "Error messages", "Keyboard shortcuts",
          "What the figures mean and how far to trust them"}},
        {"it",
         {"Primi passi", "Un nuovo studio dal registratore", "Importare registrazioni",
          "Pre-elaborazione ed elaborazione", "La finestra dello studio", "Il referto",
          "Organizzatore, pazienti e impostazioni", "Messaggi di errore", "Scorciatoie da tastiera",
          "Che cosa significano le cifre e quanto fidarsene"}},
        {"pt",
         {"Primeiros passos", "Um estudo novo a partir do gravador", "Importar gravações",
          "Pré-processamento e processamento", "A janela do estudo", "O laudo", "Organizador, pacientes e configurações",
          "Mensagens de erro", "Atalhos de teclado", "O que os números significam e quanto confiar neles"}},
    };
    return all;
}

QString collapsed(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// A caption as a reader finds it: no access-key mark, no trailing dots.
QString plainCaption(QString caption)
{
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')))
        caption.chop(1);
    return caption.trimmed();
}

struct ShortcutRow {
    std::vector<QKeySequence> keys;
    QString action;
};

// The rows of the first table after the shortcuts' chapter heading of a
// manual's source: keys in backticks in the first cell, the action in the
// second.
std::vector<ShortcutRow> shortcutTable(const QString& source, const QString& chapter)
{
    std::vector<ShortcutRow> rows;
    const QStringList lines = source.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < lines.size() && !(lines[i].startsWith(QLatin1String("## ")) && lines[i].contains(chapter)))
        ++i;
    while (i < lines.size() && !lines[i].startsWith(QLatin1Char('|')))
        ++i;
    static const QRegularExpression key(QStringLiteral("`([^`]+)`"));
    for (i += 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('|'));
        if (cells.size() < 4)
            continue;
        ShortcutRow row;
        for (auto m = key.globalMatch(cells[1]); m.hasNext();)
            row.keys.push_back(QKeySequence::fromString(m.next().captured(1), QKeySequence::PortableText));
        row.action = cells[2].trimmed();
        rows.push_back(row);
    }
    return rows;
}

struct UserManualTest : ShellTest {
    // The manual's PDF behind the one address F1 opened.
    QString openedManual()
    {
        EXPECT_EQ(prompts.kinds, std::vector<ScriptedMessages::Kind>{ScriptedMessages::Url});
        if (prompts.texts.size() != 1)
            return {};
        const QUrl url(QString::fromStdString(prompts.texts[0]));
        EXPECT_TRUE(url.isLocalFile()) << prompts.texts[0];
        return url.toLocalFile();
    }
};

TEST_F(UserManualTest, HelpOpensTheManualOfTheInterfaceLanguageWithEveryChapter)
{
    if (!testsupport::haveTools({"qpdf", "pdftotext"}))
        GTEST_SKIP() << "qpdf or pdftotext missing";
    std::set<QString> files;
    for (const Manual& manual : manuals()) {
        SCOPED_TRACE(manual.language);
        configureLanguage(manual.language);
        TMainForm& w = startShown();
        prompts.texts.clear();
        prompts.kinds.clear();
        // The key for one language, the menu's action for the others.
        if (manual.language == std::string("es"))
            QTest::keyClick(&w, Qt::Key_F1);
        else
            w.HelpContents->trigger();
        const QString pdf = openedManual();
        ASSERT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
        EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(QString::fromUtf8(HOLTER_TEST_LOCALE_DIR)).absoluteFilePath());
        files.insert(pdf);

        const testsupport::ToolRun check = testsupport::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found")) << check.out.toStdString();
        const testsupport::ToolRun text =
            testsupport::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                               QStringLiteral("-")});
        ASSERT_EQ(text.exitCode, 0);
        const QString body = collapsed(QString::fromUtf8(text.out));
        for (const char* chapter : manual.chapters)
            EXPECT_TRUE(body.contains(QString::fromUtf8(chapter))) << chapter;
        stop();
    }
    // Four languages, four manuals.
    EXPECT_EQ(files.size(), manuals().size());
}

TEST_F(UserManualTest, AManualThatCannotBeShownIsReportedWithItsPath)
{
    struct Case {
        const char* language;
        const char* localeDir; // the test catalogs name a manual that is not there
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        {"yy", HOLTER_TEST_APP_LOCALE_DIR, true, "No se encuentra el manual del usuario:\n"},
        {"en", HOLTER_TEST_LOCALE_DIR, false, "No program could open the user manual:\n"},
        {"it", HOLTER_TEST_LOCALE_DIR, false, "Nessun programma ha potuto aprire il manuale utente:\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        configureLanguage(c.language);
        TMainForm& w = start(QLocale::Spanish, c.localeDir);
        prompts.texts.clear();
        prompts.kinds.clear();
        prompts.urlsOpen = c.opens;
        w.HelpContents->trigger();
        ASSERT_FALSE(prompts.kinds.empty());
        EXPECT_EQ(prompts.kinds.back(), ScriptedMessages::Error);
        EXPECT_EQ(prompts.texts.back(), c.message + w.helpFile().toStdString());
        // Only a file that is there is handed to the desktop.
        EXPECT_EQ(prompts.kinds.size(), c.opens ? 1u : 2u);
        stop();
    }
}

TEST_F(UserManualTest, TheShortcutTableNamesEveryActionWithAKeyInEveryLanguage)
{
    // The study window brings the report view's keys with it.
    fixture::copyStudyDatabase(paths().databaseFolder.parent_path());
    TMainForm& w = startShown();
    ModalDriver driver;
    driver.then([](QWidget& modal) {
        // Sorted by number, the processed study comes first.
        auto& d = static_cast<TFormOpenStudy&>(modal);
        d.listStudiesColumnClick(0);
        d.listStudies->setCurrentItem(d.listStudies->topLevelItem(fixture::kProcessedStudy - 1));
        d.btOK->click();
    });
    w.FileOpen->trigger();
    ASSERT_NE(holter::TStudyWorkflow::studyWindowOf(w.activeStudyWindow()), nullptr);

    // Spanish captions are the message ids.
    std::map<QString, std::pair<QKeySequence, QByteArray>> withKeys;
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->shortcut().isEmpty())
            withKeys[a->objectName().isEmpty() ? a->shortcut().toString() : a->objectName()] = {
                a->shortcut(), a->objectName().isEmpty() ? QByteArray() : a->text().toUtf8()};
    ASSERT_GE(withKeys.size(), 15u);

    for (const Manual& manual : manuals()) {
        SCOPED_TRACE(manual.language);
        QFile file(QStringLiteral(HOLTER_TEST_MANUAL_DIR "/%1.md").arg(QLatin1String(manual.language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<ShortcutRow> rows =
            shortcutTable(QString::fromUtf8(file.readAll()), QString::fromUtf8(manual.chapters[8]));
        ASSERT_FALSE(rows.empty());
        holter::i18n::setLanguage(manual.language);
        std::set<QKeySequence> known;
        for (const auto& [name, action] : withKeys) {
            const auto& [keys, caption] = action;
            known.insert(keys);
            // Qt's own actions (the study window's window menu) have no
            // name and no caption of ours: their key is enough.
            const QString expected = caption.isEmpty() ? QString()
                                                    : plainCaption(QString::fromStdString(holter::i18n::tr(caption.constData())));
            const bool listed = std::any_of(rows.begin(), rows.end(), [&](const ShortcutRow& row) {
                return std::find(row.keys.begin(), row.keys.end(), keys) != row.keys.end() &&
                       row.action.contains(expected);
            });
            EXPECT_TRUE(listed) << name.toStdString() << " " << keys.toString().toStdString() << " \""
                                << expected.toStdString() << "\"";
        }
        // Nor does the table keep a key no action has any more.
        for (const ShortcutRow& row : rows)
            for (const QKeySequence& key : row.keys)
                EXPECT_TRUE(known.count(key)) << key.toString().toStdString();
    }
    holter::i18n::setLanguage("es");
}

} // namespace
