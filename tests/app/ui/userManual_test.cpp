// The user manual as a user reaches it: F1 and "Contenido" in each language
// of the interface open that language's PDF, which is sound and holds every
// chapter; a manual that is missing or that no program opens is reported
// with its path; the manual's table of shortcuts names every action that
// has one, and its chapter of messages every message the prompts show, in
// every language.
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
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>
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

// The text of a chapter of a manual's source, from its heading to the next.
QString chapterText(const QString& source, const QString& chapter)
{
    const QStringList lines = source.split(QLatin1Char('\n'));
    QStringList out;
    bool inside = false;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("## ")))
            inside = line.contains(chapter);
        else if (inside)
            out += line;
    }
    return out.join(QLatin1Char('\n'));
}

// The places of a chapter a message can stand in: each table row, each
// paragraph.
QStringList chapterPlaces(const QString& chapter)
{
    QStringList places;
    QString paragraph;
    for (const QString& line : chapter.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('|')) || line.trimmed().isEmpty()) {
            places += collapsed(paragraph);
            paragraph.clear();
            if (!line.trimmed().isEmpty())
                places += collapsed(line);
        } else {
            paragraph += line + QLatin1Char('\n');
        }
    }
    places += collapsed(paragraph);
    return places;
}

// What a place must hold of a message: its texts between values ("%s",
// "%i", "%1"), each without the spaces, quotes and colons at its ends; those
// without a letter are left out.
QStringList fixedParts(const QString& message)
{
    static const QRegularExpression value(QStringLiteral("%(?:\\d+|[-+ #0]*\\d*(?:\\.\\d+)?[a-zA-Z])"));
    static const QRegularExpression ends(QStringLiteral("^[\\s:\"]+|[\\s:\"]+$"));
    static const QRegularExpression letter(QStringLiteral("\\w"));
    QStringList parts;
    for (const QString& piece : message.split(value)) {
        const QString text = collapsed(piece).remove(ends);
        if (text.contains(letter))
            parts += text;
    }
    return parts;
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

// The messages the prompts show, read from the sources: a message id (a
// literal given to a translation helper) in the text a prompt is called
// with, or reached from that text through a variable (its assignments, the
// printf that fills it, the callers of the function or lambda making the
// call when the text is its parameter) or through a text function it calls
// (named "...Text" or "...Message": its body). A text built elsewhere, such
// as an exception's, is the chapter's to explain after the prompt's own.
// Between the singular and the plural of a text with a count in an id.
const QChar kPluralMark(0x1f);

class PromptMessages {
public:
    explicit PromptMessages(const QString& sourceRoot)
    {
        QDirIterator it(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                sources.push_back(withoutComments(QString::fromUtf8(file.readAll())));
        }
        static const QRegularExpression prompt(QStringLiteral(
            "\\b(?:showMessage|showInformation|showError|showWarning|confirmOkCancel|askYesNoCancel|askYesNo|confirmDeletion|confirm)"
            "\\s*\\("));
        // A declaration or definition of a prompt is no call of it.
        static const QRegularExpression declared(QStringLiteral("\\b(?:void|bool|Answer)\\s*$"));
        for (const QString& source : sources)
            for (auto m = prompt.globalMatch(source); m.hasNext();) {
                const auto call = m.next();
                const qsizetype before = std::max<qsizetype>(0, call.capturedStart() - 40);
                if (declared.match(source.mid(before, call.capturedStart() - before)).hasMatch())
                    continue;
                // The text comes after the window the box stands over, when there is one.
                const QStringList arguments = topLevelSplit(argumentsAt(source, call.capturedEnd()));
                callAt = call.capturedStart();
                collect(source, arguments.value(arguments.size() > 1 ? 1 : 0), 0);
            }
    }

    const std::set<QString>& ids() const { return found; }

private:
    static QString withoutComments(const QString& s)
    {
        QString out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'')) {
                const qsizetype end = literalEnd(s, i);
                out += s.mid(i, end - i);
                i = end - 1;
            } else if (s.mid(i, 2) == QLatin1String("//")) {
                while (i < s.size() && s[i] != QLatin1Char('\n'))
                    ++i;
                out += QLatin1Char('\n');
            } else if (s.mid(i, 2) == QLatin1String("/*")) {
                const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? s.size() : end + 1;
                out += QLatin1Char(' ');
            } else {
                out += s[i];
            }
        }
        return out;
    }

    // The index after the literal that opens at i.
    static qsizetype literalEnd(const QString& s, qsizetype i)
    {
        const QChar quote = s[i];
        for (++i; i < s.size() && s[i] != quote; ++i)
            if (s[i] == QLatin1Char('\\'))
                ++i;
        return i + 1;
    }

    // The text between the parenthesis that opens before `from` and the one
    // that closes it.
    static QString argumentsAt(const QString& s, qsizetype from)
    {
        int depth = 1;
        qsizetype i = from;
        for (; i < s.size() && depth > 0; ++i) {
            if (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))
                i = literalEnd(s, i) - 1;
            else if (s[i] == QLatin1Char('(') || s[i] == QLatin1Char('{') || s[i] == QLatin1Char('['))
                ++depth;
            else if (s[i] == QLatin1Char(')') || s[i] == QLatin1Char('}') || s[i] == QLatin1Char(']'))
                --depth;
        }
        return s.mid(from, i - 1 - from);
    }

    static QString decoded(const QString& literal)
    {
        QString out;
        for (qsizetype i = 0; i < literal.size(); ++i) {
            if (literal[i] != QLatin1Char('\\') || i + 1 == literal.size()) {
                out += literal[i];
                continue;
            }
            const QChar c = literal[++i];
            out += c == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                   : c == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
                                           : c;
        }
        return out;
    }

    void collect(const QString& source, const QString& code, int depth)
    {
        static const QRegularExpression helper(QStringLiteral(
            "\\b(?:text|tr|uiText|viewTitle|trFormat|textId|translateFormat)\\s*\\("));
        static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        // A text with a count: both forms, the manual lists the plural.
        static const QRegularExpression plural(QStringLiteral("\\bpluralId\\s*\\("));
        for (auto m = plural.globalMatch(code); m.hasNext();) {
            const QStringList forms = topLevelSplit(argumentsAt(code, m.next().capturedEnd()));
            QStringList ids;
            for (const QString& form : forms)
                for (auto l = literal.globalMatch(form); l.hasNext();)
                    ids.append(decoded(l.next().captured(1)));
            if (ids.size() == 2)
                found.insert(ids.join(kPluralMark));
        }
        for (auto m = helper.globalMatch(code); m.hasNext();) {
            const QString arguments = argumentsAt(code, m.next().capturedEnd());
            if (arguments.contains(plural))
                continue;
            QString id;
            for (auto l = literal.globalMatch(arguments); l.hasNext();)
                id += decoded(l.next().captured(1));
            if (!id.isEmpty())
                found.insert(id);
        }
        if (depth >= 3)
            return;
        QString names = code;
        static const QRegularExpression character(QStringLiteral("'(?:[^'\\\\]|\\\\.)'"));
        names.replace(literal, QStringLiteral("\"\"")).replace(character, QStringLiteral("' '"));
        // Members (after "." or "->") and scopes (before "::") are not ours to follow.
        static const QRegularExpression name(QStringLiteral("(?<![.>\\w])([A-Za-z_]\\w*)\\s*(\\(|::)?"));
        static const QRegularExpression textFunction(QStringLiteral("(?:Text|Message)$"));
        for (qsizetype at = 0;;) {
            const auto n = name.match(names, at);
            if (!n.hasMatch())
                break;
            at = n.capturedEnd();
            const QString word = n.captured(1);
            if (n.captured(2) == QLatin1String("::"))
                continue;
            if (n.captured(2).isEmpty()) {
                // A variable once in each source.
                if (visited.insert({&source, word}).second)
                    followVariable(source, word, depth);
            } else if (word.contains(textFunction)) {
                // Its arguments are values inside the text, not the text.
                at += argumentsAt(names, at).size() + 1;
                if (visited.insert({nullptr, word}).second)
                    followFunction(word, depth);
            }
        }
    }

    // Where the statement that goes on at `from` ends: its semicolon, or the
    // bracket that closes around it.
    static qsizetype statementEnd(const QString& s, qsizetype from)
    {
        int depth = 0;
        for (qsizetype i = from; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                i = literalEnd(s, i) - 1;
            else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
                ++depth;
            else if ((c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')) && depth-- == 0)
                return i;
            else if (c == QLatin1Char(';') && depth == 0)
                return i;
        }
        return s.size();
    }

    // The top-level arguments of an argument list.
    static QStringList topLevelSplit(const QString& arguments)
    {
        QStringList out;
        int depth = 0;
        qsizetype from = 0;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QChar c = arguments[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                i = literalEnd(arguments, i) - 1;
            else if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                out += arguments.mid(from, i - from);
                from = i + 1;
            }
        }
        out += arguments.mid(from);
        return out;
    }

    // The bodies of the functions of that name.
    void followFunction(const QString& function, int depth)
    {
        const QRegularExpression head(QStringLiteral("\\b%1\\s*\\(").arg(function));
        static const QRegularExpression opensBody(
            QStringLiteral("^\\s*(?:const\\s*)?(?:noexcept\\s*)?(?:override\\s*)?\\{"));
        for (const QString& source : sources)
            for (auto m = head.globalMatch(source); m.hasNext();) {
                const qsizetype open = m.next().capturedEnd();
                const qsizetype after = open + argumentsAt(source, open).size() + 1;
                const auto body = opensBody.match(source.mid(after, 40));
                if (body.hasMatch())
                    collect(source, argumentsAt(source, after + body.capturedLength()), depth + 1);
            }
    }

    // Its assignments, the printf that fills it, and, for the prompt's own
    // text, the callers of the function or lambda making the call when the
    // text is its parameter.
    void followVariable(const QString& source, const QString& variable, int depth)
    {
        const QRegularExpression written(
            QStringLiteral("\\b%1\\s*=(?!=)|printf\\s*\\(\\s*%1\\s*,").arg(variable));
        for (auto m = written.globalMatch(source); m.hasNext();) {
            const qsizetype from = m.next().capturedEnd();
            collect(source, source.mid(from, statementEnd(source, from) - from), depth + 1);
        }
        if (depth > 0)
            return;
        const QRegularExpression parameter(
            QStringLiteral("\\b(\\w+)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?\\(([^()]*\\b%1\\s*)[,)][^;{]*\\{").arg(variable));
        for (auto m = parameter.globalMatch(source); m.hasNext();) {
            const auto head = m.next();
            const QString function = head.captured(1);
            const qsizetype bodyEnd = head.capturedEnd() + argumentsAt(source, head.capturedEnd()).size();
            if (callAt < head.capturedEnd() || callAt > bodyEnd)
                continue;
            static const QStringList statements = {QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
                                                   QStringLiteral("switch"), QStringLiteral("catch")};
            if (statements.contains(function))
                continue;
            const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(function));
            for (const QString& other : sources)
                for (auto c = call.globalMatch(other); c.hasNext();)
                    collect(other, argumentsAt(other, c.next().capturedEnd()), depth + 1);
        }
    }

    std::vector<QString> sources;
    std::set<QString> found;
    std::set<std::pair<const QString*, QString>> visited;
    qsizetype callAt = 0; // where the prompt call being read stands in its source
};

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
    if (!testsupport::haveTools({"qpdf", "pdftotext", "pdftoppm"}))
        GTEST_SKIP() << "qpdf, pdftotext or pdftoppm missing";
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

        // No page is left almost empty by a chapter break or a picture moved
        // on: each page between the contents and the last is inked at least
        // half way down its text area.
        const QString prefix = QString::fromStdString((dir.path() / "page").string());
        ASSERT_EQ(testsupport::runTool(QStringLiteral("pdftoppm"),
                                       {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("20"), pdf, prefix})
                      .exitCode,
                  0);
        QStringList pages = QDir(QString::fromStdString(dir.path().string()))
                                .entryList({QStringLiteral("page-*.pgm")}, QDir::Files, QDir::Name);
        ASSERT_GE(pages.size(), 3);
        for (int i = 1; i + 1 < pages.size(); ++i) {
            const QImage page(QString::fromStdString((dir.path() / pages[i].toStdString()).string()));
            // A4 with 18 mm margins and an 8 mm foot line under the text.
            const int top = page.height() * 18 / 297;
            const int bottom = page.height() * (297 - 18 - 8) / 297;
            int lowest = top;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 128)
                        lowest = y;
            EXPECT_GE(double(lowest - top) / (bottom - top), 0.5) << "page " << i + 1;
        }
        for (const QString& page : pages)
            QFile::remove(QString::fromStdString((dir.path() / page.toStdString()).string()));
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
    // Ours with each of their keys; Qt's own by their first.
    for (QAction* a : w.findChildren<QAction*>())
        for (const QKeySequence& key : a->objectName().isEmpty() ? QList<QKeySequence>{a->shortcut()} : a->shortcuts())
            if (!key.isEmpty())
                withKeys[(a->objectName().isEmpty() ? QString() : a->objectName() + QLatin1Char(' ')) + key.toString()] = {
                    key, a->objectName().isEmpty() ? QByteArray() : a->text().toUtf8()};
    // Keys bound without an action (closing the study window).
    for (QShortcut* s : w.findChildren<QShortcut*>())
        if (!s->key().isEmpty())
            withKeys[s->key().toString()] = {s->key(), QByteArray()};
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

TEST_F(UserManualTest, TheMessagesChapterHoldsEveryMessageThePromptsShowInEveryLanguage)
{
    holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    const PromptMessages messages(QStringLiteral(HOLTER_TEST_MANUAL_DIR "/../../src"));
    // A reading of the sources that finds next to nothing has lost its way.
    ASSERT_GE(messages.ids().size(), 40u);
    for (const Manual& manual : manuals()) {
        SCOPED_TRACE(manual.language);
        QFile file(QStringLiteral(HOLTER_TEST_MANUAL_DIR "/%1.md").arg(QLatin1String(manual.language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        const QStringList places = chapterPlaces(chapterText(source, QString::fromUtf8(manual.chapters[7])));
        holter::i18n::setLanguage(manual.language);
        for (const QString& id : messages.ids()) {
            const QStringList forms = id.split(kPluralMark);
            const QByteArray one = forms.front().toUtf8(), many = forms.back().toUtf8();
            const QString shown = QString::fromStdString(
                forms.size() == 2 ? holter::i18n::translatePlural(holter::i18n::kDefaultDomain,
                                                                  holter::i18n::pluralId(one.constData(), many.constData()), 2)
                                  : holter::i18n::tr(one.constData()));
            const QStringList parts = fixedParts(shown);
            const bool listed = std::any_of(places.begin(), places.end(), [&](const QString& place) {
                return std::all_of(parts.begin(), parts.end(), [&](const QString& p) { return place.contains(p); });
            });
            EXPECT_TRUE(listed) << "\"" << parts.join(QStringLiteral("\" … \"")).toStdString() << "\"  ("
                                << id.toStdString() << ")";
        }
    }
    holter::i18n::setLanguage("es");
}

} // namespace
