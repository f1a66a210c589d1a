/*
 * Tests the two recording-import dialogs, TFormImport and TFormImportLegacy, on files written into
 * a temporary folder whose path is kept in user settings. A dialog lists the folder when it is
 * built or through fillFileList, imports the selected row by running an acquisition, then asks
 * through the scripted messages whether to process. The acquisition is either scripted or the real
 * TFormAcquire driven by ModalDriver. run queues the script followed by a click on Close, so every
 * exec returns once the script is done, and the tests then check the patients, studies and stored
 * signal.
 */
#include "recorders/ui/fImport.h"
#include "recorders/ui/fImportLegacy.h"

#include "model/holterDatabase.h"
#include "model/rawFileHolterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/dateText.h"
#include "platform/settings.h"
#include "recorders/acquireThread.h"
#include "recorders/importFixtures.h"
#include "recorders/ui/fAcquire.h"
#include "support/database.h"
#include "support/modalDriver.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

struct ImportDialogTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    fs::path recordings = dir.path() / "grabaciones";
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    holter::Settings settings{dir.path() / "user.ini"};
    ScriptedMessages messages;
    ScriptedAcquire acquire;
    ScriptedProcessing processing;

    ImportDialogTest()
    {
        testApp();
        fs::create_directories(recordings);
    }

    void writeRecording(const char* name, const std::string& patient, const std::string& date)
    {
        // The lengths 39 and 33 cover exactly the template's name and surname elements and its
        // date tag with 14 digits, so callers pass their own name markup and a 14-digit date.
        std::string header = kMinimalHeader;
        header.replace(header.find("<name>Ana</name><surname>Diaz</surname>"), 39, patient);
        header.replace(header.find("<recordingDateTime>20090617143005"), 33, "<recordingDateTime>" + date);
        writeRecordingFile(recordings / name, header, countingSamples(250, 3));
    }

    // Runs the dialog with `script` once it shows, then closes it.
    static int run(TImportDialog& dialog, std::function<void()> script)
    {
        // The Close click after the script makes exec return even when the import leaves the
        // dialog open; capturing the dialog by reference holds because exec blocks until then.
        QTimer::singleShot(0, [&dialog, script] {
            script();
            dialog.btClose->click();
        });
        return dialog.exec();
    }

    static std::vector<QStringList> rows(const QTreeWidget& list)
    {
        std::vector<QStringList> out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list.topLevelItem(i);
            out.push_back({item->text(0), item->text(1), item->text(2)});
        }
        return out;
    }

    // Iniciar as soon as the acquisition dialog shows.
    static void startWhenShown(ModalDriver& driver)
    {
        // Registers the step for the next modal window; any window other than TFormAcquire fails
        // the assertion, and its objectName goes into the failure.
        driver.then([](QWidget& modal) {
            auto* acquire = dynamic_cast<TFormAcquire*>(&modal);
            ASSERT_NE(acquire, nullptr) << modal.objectName().toStdString();
            acquire->btStart->click();
        });
    }

    static void select(QTreeWidget& list, const QString& fileName)
    {
        // Fails the test unless exactly one row has this exact file name in column 0.
        const auto found = list.findItems(fileName, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        list.setCurrentItem(found.front());
    }
};

TEST_F(ImportDialogTest, ListsTheLastFolderAndImportsTheSelectedFile)
{
    writeRecording("24h-0611.ecg", "<name>María</name><surname>Núñez</surname>", "20261211083000");
    writeRecording("24h-0612.ecg", "<name>José</name><surname>Pérez</surname>", "20261212091500");
    // February 30 is not a date, so this file is still listed but its date column stays empty.
    writeRecording("fecha-mala.ecg", "<name>Luis</name><surname>Gómez</surname>", "20260230091500");
    writeBytes(recordings / "notas.txt", "nada");
    settings.setValue("FormImport/LastLocation", recordings.string());
    // The date column follows the user's locale; a technician's, for the shot.
    const QLocale previousLocale;
    // The struct below puts the previous default locale back even when an assertion ends the test
    // early.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    struct RestoreLocale {
        QLocale locale;
        ~RestoreLocale() { QLocale::setDefault(locale); }
    } restoreLocale{previousLocale};
    TFormImport dialog(&db, &settings, &acquire, &processing);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Importar grabaciones de Mirovanta Holter 3");
    EXPECT_EQ(dialog.size(), QSize(463, 280));

    const int result = run(dialog, [&] {
        EXPECT_EQ(dialog.labelImportDir->text().toStdString(), recordings.string());
        const auto shown = rows(*dialog.fileList);
        ASSERT_EQ(shown.size(), 3u);
        const QLocale locale;
        // 20261211 shows day first as 11/12/2026 under this locale, followed by the time in the
        // locale's short format.
        EXPECT_EQ(shown[0], (QStringList{"24h-0611.ecg", "María Núñez",
                                         "11/12/2026 " + locale.toString(QTime(8, 30), QLocale::ShortFormat)}));
        EXPECT_EQ(shown[2], (QStringList{"fecha-mala.ecg", "Luis Gómez", ""}));
        // The file that is no recording is not listed, and that is said.
        EXPECT_TRUE(dialog.labelLeftOut->isVisible());
        EXPECT_EQ(dialog.labelLeftOut->text().toStdString(), "1 archivo de la carpeta no es una grabación");
        EXPECT_EQ(dialog.labelLeftOut->toolTip().toStdString(), "notas.txt");
        select(*dialog.fileList, "24h-0612.ecg");
        testsupport::saveShot(dialog, "FormImport");

        // Answering No to the processing question leaves the study acquired and unprocessed.
        messages.answers = {holter::IUserMessages::No};
        dialog.btImport->click();
        EXPECT_EQ(dialog.lastOutcome, TImportFlow::Acquired);
        EXPECT_TRUE(dialog.isVisible()); // stays open for the next file
    });
    // exec gives mrCancel because run's Close click ends it, even though a file was imported.
    EXPECT_EQ(result, mrCancel);
    const auto patients = patientsOf(db);
    ASSERT_EQ(patients.size(), 1u);
    EXPECT_EQ(patients[0].name, "José");
    ASSERT_EQ(studiesOf(db).size(), 1u);
    EXPECT_EQ(studiesOf(db)[0].status, ACQUIRED_STUDY);
    // The import ends with the study's number and state.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{
                                  kProcessQuestion,
                                  "Importación terminada: el estudio N° " + std::to_string(studiesOf(db)[0].id)
                                      + " quedó adquirido, sin procesar; \"Abrir estudio\" ofrecerá procesarlo."}));
    EXPECT_EQ(messages.kinds.back(), ScriptedMessages::Information);
}

TEST_F(ImportDialogTest, WithoutSelectionImportSaysSoAndDoubleClickImports)
{
    writeRecording("a.ecg", "<name>Ana</name>", "20261211083000");
    // A trailing slash on the stored folder still lists its files.
    settings.setValue("FormImport/LastLocation", recordings.string() + "/");
    TFormImport dialog(&db, &settings, &acquire, &processing);
    run(dialog, [&] {
        // Import with no current row shows a message and starts no acquisition.
        dialog.btImport->click();
        EXPECT_EQ(acquire.runs, 0);
        EXPECT_EQ(messages.texts,
                  (std::vector<std::string>{"Seleccione en la lista la grabación que desea importar."}));
        messages.texts.clear();
        QTreeWidgetItem* item = dialog.fileList->topLevelItem(0);
        ASSERT_NE(item, nullptr);
        dialog.fileList->setCurrentItem(item);
        // Emitting the signal directly plays a double click on the row, which imports it without
        // the Import button.
        emit dialog.fileList->itemDoubleClicked(item, 0);
        EXPECT_EQ(acquire.runs, 1);
    });
    EXPECT_EQ(studiesOf(db).size(), 1u);
}

// A file cut short imports as long as it is, and says so before the
// question about processing, whatever the length it declares; a whole file,
// or a length that is no number of seconds, says nothing and keeps the
// header's length.
TEST_F(ImportDialogTest, ACutFileStoresItsTrueLengthAndSaysHowMuchItHolds)
{
    // At 250 Hz, 1000 frames hold 4 s and 1249 frames hold 4.996 s, stored as 4; 1100 frames
    // against a declared 4 s raise no warning; text that is not a number, such as "24:00 horas",
    // is stored as written.
    const struct {
        const char* declared;
        int frames;
        const char* stored;
        bool told;
    } cases[] = {
        {"10", 1000, "4", true},        // 4 s of 10 at 250 Hz
        {"3605", 1249, "4", true},      // the last frame of a second incomplete
        // Lengths whose samples overflow a 64-bit count.
        {"40000000000000000", 1000, "4", true},
        {"9223372036854775807", 1000, "4", true},
        {"4", 1000, "4", false},        // whole
        {"4", 1100, "4", false},        // a little more than declared
        {"24:00 horas", 1000, "24:00 horas", false},
    };
    settings.setValue("FormImport/LastLocation", recordings.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared + std::string(" / ") + std::to_string(c.frames));
        // The folder is emptied so that cut.ecg is its only row.
        fs::remove_all(recordings);
        fs::create_directories(recordings);
        std::string header = kMinimalHeader;
        header.replace(header.find("</device>"), 9,
                       std::string("<recording_length>") + c.declared + "</recording_length></device>");
        writeRecordingFile(recordings / "cut.ecg", header, countingSamples(c.frames, 3));
        messages.texts.clear();
        // A new dialog for each case, so the list is read again from the rewritten folder.
        TFormImport dialog(&db, &settings, &acquire, &processing);
        run(dialog, [&] {
            select(*dialog.fileList, "cut.ecg");
            messages.answers = {holter::IUserMessages::No};
            dialog.btImport->click();
            EXPECT_EQ(dialog.lastOutcome, TImportFlow::Acquired);
        });
        ASSERT_GE(messages.texts.size(), 2u);
        if (c.told) {
            // The warning gives 0:00:04, the whole seconds the file holds, against the declared
            // seconds formatted by hoursMinutesSeconds, and it comes before the processing
            // question.
            EXPECT_EQ(messages.texts[0], std::string("El archivo contiene sólo 0:00:04 de los ")
                                             + holter::hoursMinutesSeconds(std::stoll(c.declared)).toStdString()
                                             + " de grabación que declara su encabezado: falta el resto de la "
                                               "grabación. Se importará lo que contiene.");
            EXPECT_EQ(messages.texts[1], kProcessQuestion);
        } else {
            EXPECT_EQ(messages.texts[0], kProcessQuestion);
        }
        // back() is the study just imported, because each case adds exactly one.
        THolterStudy* study = db.openStudy(studiesOf(db).back().id);
        EXPECT_EQ(study->deviceProperties["recording_length"], c.stored);
        EXPECT_EQ(study->signal->getSampleCount(), c.frames);
        db.closeStudy(study);
    }
}

// Through the real acquisition dialog, a megabyte per read: the study's ECG
// file holds the recording's samples unchanged, whether they end on a read,
// inside one, inside a frame (2 MiB of three channels), or short of the
// length the header declares.
TEST_F(ImportDialogTest, TheAcquiredSamplesAreTheFilesByteForByte)
{
    constexpr int kBlock = TAcquireThread::kBufferSize;
    // Samples are one byte per channel and three per frame; "a short last read" adds 3001 bytes,
    // so its last frame holds one byte, and "cut short" holds one read plus 10 s at 250 Hz against
    // a declared 3600.
    const struct {
        const char* name;
        int bytes;
        const char* declared; // "" for none
        bool told;
    } cases[] = {
        {"whole reads", 2 * kBlock, "", false},
        {"a short last read", 2 * kBlock + 3 * 1000 + 1, "", false},
        {"cut short", kBlock + 3 * 250 * 10, "3600", true},
    };
    settings.setValue("FormImport/LastLocation", recordings.string());
    TFormAcquire acquireDialog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(recordings);
        fs::create_directories(recordings);
        std::string header = kMinimalHeader;
        if (*c.declared)
            header.replace(header.find("</device>"), 9,
                           std::string("<recording_length>") + c.declared + "</recording_length></device>");
        // One frame more than needed is made and then cut to the byte count, so the last frame can
        // stop part-way.
        const std::string samples = countingSamples(c.bytes / 3 + 1, 3).substr(0, static_cast<size_t>(c.bytes));
        writeRecordingFile(recordings / "dia.ecg", header, samples);
        messages.texts.clear();
        // The one real acquisition dialog, made before the loop, is reused for every case.
        TFormImport dialog(&db, &settings, &acquireDialog, &processing);
        run(dialog, [&] {
            select(*dialog.fileList, "dia.ecg");
            ModalDriver acquisition;
            startWhenShown(acquisition);
            messages.answers = {holter::IUserMessages::No};
            dialog.btImport->click();
            // Nothing left pending means the Start step ran, so the acquisition dialog did show.
            EXPECT_EQ(acquisition.pending(), 0u);
            EXPECT_EQ(dialog.lastOutcome, TImportFlow::Acquired);
        });
        ASSERT_FALSE(messages.texts.empty());
        EXPECT_EQ(messages.texts[0].rfind("El archivo contiene sólo ", 0) == 0, c.told) << messages.texts[0];
        THolterStudy* study = db.openStudy(studiesOf(db).back().id);
        const std::string stored = readBytes(study->signal->getPath());
        // The count covers whole frames only, bytes / 3, while the stored file keeps every byte of
        // a partial last frame.
        EXPECT_EQ(study->signal->getSampleCount(), c.bytes / 3);
        db.closeStudy(study);
        // The stored file has 4096 bytes before the samples, and everything after them must match
        // the recording exactly.
        ASSERT_EQ(stored.size(), 4096 + samples.size());
        EXPECT_TRUE(stored.substr(4096) == samples);
    }
}

TEST_F(ImportDialogTest, SearchChoosesAndStoresTheFolder)
{
    writeRecording("a.ecg", "<name>Ana</name>", "20261211083000");
    TFormImport dialog(&db, &settings, &acquire, &processing);
    // Unset, the home folder stands in for the old drive path.
    EXPECT_EQ(dialog.lastOutcome, TImportFlow::Failed);
    EXPECT_EQ(dialog.lastLocation(), QDir::homePath());

    // The folder answers are used in order: the empty one first, as a cancelled choice, then the
    // folder.
    messages.paths = {QString(), QString::fromStdString(recordings.string())};
    dialog.btSearch->click(); // cancelled
    // A cancelled choice leaves the placeholder and writes no setting.
    EXPECT_EQ(dialog.labelImportDir->text().toStdString(), "------------------");
    EXPECT_FALSE(settings.contains("FormImport/LastLocation"));
    dialog.btSearch->click();
    EXPECT_EQ(messages.texts.back(), "Seleccione la carpeta con las grabaciones de Mirovanta Holter 3");
    EXPECT_EQ(dialog.labelImportDir->text().toStdString(), recordings.string());
    EXPECT_EQ(dialog.fileList->topLevelItemCount(), 1);
    EXPECT_TRUE(dialog.labelLeftOut->isHidden());
    EXPECT_EQ(settings.value("FormImport/LastLocation"), recordings.string());
    // Two files that are no recordings: counted, named on the tip.
    writeBytes(recordings / "notes.hol", "Paciente citado a las 8");
    writeBytes(recordings / "z.txt", "");
    // fillFileList reads the folder again without a new dialog; the empty z.txt and notes.hol are
    // both counted as left out.
    dialog.fillFileList(QString::fromStdString(recordings.string()));
    EXPECT_EQ(dialog.fileList->topLevelItemCount(), 1);
    EXPECT_FALSE(dialog.labelLeftOut->isHidden());
    EXPECT_EQ(dialog.labelLeftOut->text().toStdString(), "2 archivos de la carpeta no son grabaciones");
    EXPECT_EQ(dialog.labelLeftOut->toolTip().toStdString(), "notes.hol\nz.txt");
    // Each of the two dialogs keeps its folder under its own setting key.
    EXPECT_FALSE(settings.contains("FormImportLegacy/LastLocation"));
}

// The legacy dialog, through the real acquisition dialog.
TEST_F(ImportDialogTest, LegacyDialogListsEveryFileAndImportsThroughTheAcquisitionDialog)
{
    LegacyFields f;
    // The names are written as single bytes, such as \xe9, and must show as Pérez and Ibáñez.
    f.patientName = "Juan P\xe9rez";
    writeLegacyFile(recordings / "PAC0001.DAT", f, countingSamples(100 * 60, 3));
    f.patientName = "Rosa Ib\xe1\xf1" "ez";
    f.recordingDate = "17-11-1999";
    f.recordingTime = "08:05";
    writeLegacyFile(recordings / "PAC0002.DAT", f, countingSamples(100 * 30, 3));
    writeBytes(recordings / "LEEME.TXT", "Grabaciones del equipo anterior");
    settings.setValue("FormImportLegacy/LastLocation", recordings.string());

    TFormAcquire acquireDialog;
    TFormImportLegacy dialog(&db, &settings, &acquireDialog, &processing);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Importar grabaciones de Mirovanta Holter 2.xx");
    EXPECT_EQ(dialog.labelMirovantaDir->objectName().toStdString(), "labelMirovantaDir");
    run(dialog, [&] {
        const auto shown = rows(*dialog.fileList);
        ASSERT_EQ(shown.size(), 3u);
        // Any file is read as a legacy header, field by field.
        EXPECT_EQ(shown[0], (QStringList{"LEEME.TXT", "quipo anterior", "Grabacione  del "}));
        // PAC0001 keeps the default date and time of LegacyFields, which become 20010305143000 in
        // the study.
        EXPECT_EQ(shown[1], (QStringList{"PAC0001.DAT", "Juan Pérez", "05-03-2001 14:30"}));
        EXPECT_EQ(shown[2], (QStringList{"PAC0002.DAT", "Rosa Ibáñez", "17-11-1999 08:05"}));
        EXPECT_FALSE(dialog.labelLeftOut->isVisible());
        select(*dialog.fileList, "PAC0001.DAT");
        testsupport::saveShot(dialog, "FormImportLegacy");

        ModalDriver acquisition;
        startWhenShown(acquisition);
        // Yes to processing, then the processing steps answer mrContinue and mrOk, so the import
        // ends as Processed.
        messages.answers = {holter::IUserMessages::Yes};
        processing.preResults = {mrContinue};
        processing.processResults = {mrOk};
        dialog.btImport->click();
        EXPECT_EQ(acquisition.pending(), 0u);
        EXPECT_EQ(dialog.lastOutcome, TImportFlow::Processed);
    });
    // Only the selected PAC0001 is processed, with its 100 * 60 samples.
    EXPECT_EQ(processing.processedSamples, 100 * 60);
    const auto studies = studiesOf(db);
    ASSERT_EQ(studies.size(), 1u);
    EXPECT_EQ(messages.texts, (std::vector<std::string>{
                                  kProcessQuestion, "Importación terminada: el estudio N° " + std::to_string(studies[0].id)
                                                        + " quedó procesado y puede abrirse desde \"Abrir estudio\"."}));
    EXPECT_EQ(studies[0].status, PROCESSED_STUDY);
    EXPECT_EQ(studies[0].recordingDateTime, "20010305143000");
    EXPECT_EQ(patientsOf(db)[0].name, "Juan Pérez");
}

} // namespace
