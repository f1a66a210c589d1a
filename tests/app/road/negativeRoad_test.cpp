// The road's turnings back: processing declined, reprocessing stopped at
// pre-processing, and damaged recording files at the import.
#include "app/road/roadFixture.h"

#include "support/roadRecording.h"

#include <QAction>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void writeAll(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// Files of the database folder: studies, their ECG and beat files, scratch copies.
std::vector<std::string> databaseFiles(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(RoadTest, ProcessingDeclinedOrStoppedLeavesTheStudyAcquired)
{
    std::filesystem::create_directories(recordings);
    road::writeRecording(recordings / "corta.ecg", 90.0);
    TMainForm& w = startShown();
    ASSERT_EQ(importRecording(w, QStringLiteral("corta.ecg"), Answer::No), TImportFlow::Acquired);
    ASSERT_EQ(storedStudies().size(), 1u);
    const int id = storedStudies()[0].id;

    // Declined: no window, the study stays acquired.
    prompts.answers = {Answer::No};
    openStudy(w, id);
    EXPECT_EQ(prompts.kinds.back(), ScriptedMessages::Question);
    EXPECT_EQ(active(w), nullptr);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(database().isStudyOpen(id));
    EXPECT_EQ(storedStatus(id), 1);

    // Listed as acquired; processed this time.
    prompts.answers = {Answer::Yes};
    openStudy(w, id, processToTheEnd);
    EXPECT_EQ(listed, QStringLiteral("Adquirido"));
    ASSERT_NE(active(w), nullptr);
    EXPECT_EQ(storedStatus(id), 2);

    // Reprocessed, pre-processing left: the window gone, acquired again.
    prompts.answers = {Answer::Yes};
    {
        ModalDriver driver;
        driver.then([](QWidget& modal) {
            // "Cancelar" is off before a save: the user leaves with Esc.
            if (auto* d = dynamic_cast<TFormPreProcess*>(&modal)) {
                EXPECT_FALSE(d->btCancel->isEnabled());
                QTest::keyClick(d, Qt::Key_Escape);
                if (d->isVisible())
                    refuse(modal, "pre-processing left by Esc");
            } else {
                refuse(modal, "pre-processing");
            }
        });
        idle(w);
        w.StudyReprocess->trigger();
        EXPECT_EQ(driver.pending(), 0u);
    }
    idle(w);
    EXPECT_EQ(active(w), nullptr);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(database().isStudyOpen(id));
    EXPECT_EQ(storedStatus(id), 1);
    EXPECT_EQ(prompts.texts.back(), "El procesamiento no fue completado. Deberá reprocesar el ECG en otro momento. ");
    prompts.answers = {Answer::No};
    openStudy(w, id);
    EXPECT_EQ(listed, QStringLiteral("Adquirido"));
    EXPECT_EQ(active(w), nullptr);
}

TEST_F(RoadTest, ADamagedRecordingFileIsReportedAndNothingIsStored)
{
    fs::create_directories(recordings);
    road::writeRecording(recordings / "sana.ecg", 30.0);
    const std::string whole = readAll(recordings / "sana.ecg");
    fs::remove(recordings / "sana.ecg");
    const std::string notValid = "Error al crear estudio: Los datos del estudio seleccionado no son válidos";
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = whole;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            bytes.replace(at, from.size(), to + std::string(from.size() - to.size(), ' '));
        return bytes;
    };
    struct Row {
        const char* name;
        std::string bytes;
        bool listed;
        std::string message;
    };
    const Row rows[] = {
        {"cut after its header", whole.substr(0, 4096), true, notValid},
        {"cut inside its header", whole.substr(0, 300), false, ""},
        {"no sampling rate", replaced("<samplingRate>250</samplingRate>", "<samplingRate></samplingRate>"), true,
         notValid},
        {"no channels", replaced("<channels>3</channels>", "<channels>0</channels>"), true, notValid},
    };

    TMainForm& w = startShown();
    const fs::path database = paths().databaseFolder;
    const std::vector<std::string> before = databaseFiles(database);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path file = recordings / "danada.ecg";
        writeAll(file, r.bytes);
        prompts.texts.clear();
        prompts.kinds.clear();
        const int outcome = importRecording(w, QStringLiteral("danada.ecg"), Answer::No);
        // The answer queued for the processing question is never asked for.
        prompts.answers.clear();
        if (r.listed) {
            EXPECT_EQ(outcome, TImportFlow::Failed);
            EXPECT_EQ(prompts.texts, (std::vector<std::string>{"Seleccione la carpeta con las grabaciones de Mirovanta Holter 3",
                                                               r.message}));
        } else {
            EXPECT_EQ(outcome, -1);
        }
        EXPECT_TRUE(storedStudies().empty());
        EXPECT_EQ(patientCount(), 0);
        EXPECT_EQ(databaseFiles(database), before);
        fs::remove(file);
    }
}
