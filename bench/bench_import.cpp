// Importing a 24-hour, 3-channel, 250 Hz recording file (64.8 MB of samples)
// through the import dialog's flow and the real acquisition dialog,
// offscreen, answering No to processing; beside it a plain copy of the file.
//
//   bench_import                         the generated recording
//   bench_import --recording FILE [--process]
//                                        a recording of the system's own format
//                                        (e.g. one made by wfdb2holter.py);
//                                        --process also runs the pre-processing
//                                        (continue without changes) and the
//                                        processing dialogs
#include "model/beatClassification.h"
#include "model/beat.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/studyData.h"
#include "platform/i18n.h"
#include "platform/settings.h"
#include "platform/ui/userMessages.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "processing/ui/processingDialogs.h"
#include "recorders/ui/fAcquire.h"
#include "recorders/ui/fImport.h"

#include "../tests/support/scriptedMessages.h"
#include "../tests/support/tempDir.h"
#include "benchSize.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const long long kFrames = holter::bench::sized(24LL * 3600, 600LL) * 250;
constexpr int kChannels = 3;

// The answers of a technician who imports and leaves: Yes or No to every
// question; every prompt is printed at the end. The tests' scripted prompts
// keep up with the prompts interface, so this cannot fall behind it.
struct Technician : ScriptedMessages {
    explicit Technician(bool process) : process(process) {}
    Answer askYesNo(QWidget* parent, const QString& text, Answer harmless) override
    {
        ScriptedMessages::askYesNo(parent, text, harmless);
        return process ? Yes : No;
    }
    bool process;
};

void writeRecording(const fs::path& path)
{
    const std::string header =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<holterFile version=\"1\" offsetToData=\"4096\">"
        "<patient><name>Banco</name><surname>Prueba</surname></patient>"
        "<recordingDateTime>20261212080000</recordingDateTime><ecg><sampleFormat>signed char</sampleFormat>"
        "<channels>3</channels><samplingRate>250</samplingRate><resolution>8</resolution>"
        "<gain min=\"-4\" max=\"4\"/><channelList count=\"3\"><channel id=\"0\" name=\"I\"/>"
        "<channel id=\"1\" name=\"II\"/><channel id=\"2\" name=\"III\"/></channelList></ecg></holterFile>";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> block(4096, 0);
    std::memcpy(block.data(), header.data(), header.size());
    std::fwrite(block.data(), 1, block.size(), f);
    constexpr int kPiece = 8192;
    block.resize(static_cast<size_t>(kPiece) * kChannels);
    for (long long done = 0; done < kFrames; done += kPiece) {
        for (int i = 0; i < kPiece; ++i) {
            const double t = static_cast<double>(done + i) / 250.0;
            for (int c = 0; c < kChannels; ++c)
                block[static_cast<size_t>(i * kChannels + c)] =
                    static_cast<char>(static_cast<signed char>(40.0 * std::sin(6.2832 * (1.1 + c * 0.1) * t)));
        }
        const long long n = std::min<long long>(kPiece, kFrames - done);
        std::fwrite(block.data(), 1, static_cast<size_t>(n * kChannels), f);
    }
    std::fclose(f);
}

std::string fileBytes(const fs::path& path, size_t from)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // As the application does at start: the catalogs and the type labels.
    holter::i18n::initialize(fs::path(QCoreApplication::applicationDirPath().toStdString()) / "locale");
    for (int code = 0; code < TBeatClassification::typeCount; ++code)
        TBeatClassification::setBasicTypeLabel(code, translatedTypeLabel(code).c_str());

    fs::path recording;
    bool process = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--recording") == 0 && i + 1 < argc)
            recording = argv[++i];
        else if (std::strcmp(argv[i], "--process") == 0)
            process = true;
    }

    TempDir dir;
    if (recording.empty()) {
        recording = dir.path() / "recording.ecg";
        writeRecording(recording);
    }
    const double megabytes = static_cast<double>(fs::file_size(recording) - 4096) / 1e6;

    TRawFileHolterDatabase db(dir.path() / "HOLTER.DB", dir.path() / "settings.ini");
    holter::Settings settings(dir.path() / "user.ini");
    Technician technician(process);
    TFormAcquire acquire;
    TProcessingDialogs processing(&settings, nullptr);
    TFormImport import(&db, &settings, &acquire, &processing);

    // Presses each dialog's button once per showing; the processing dialogs
    // are made for each showing.
    QPointer<QWidget> pressed;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (pressed && !pressed->isVisible())
            pressed = nullptr;
        QWidget* shown = acquire.isVisible() ? &acquire : QApplication::activeModalWidget();
        QPushButton* button = nullptr;
        if (shown == &acquire)
            button = acquire.btStart;
        else if (auto* pre = qobject_cast<TFormPreProcess*>(shown))
            button = pre->btContinue;
        else if (auto* run = qobject_cast<TFormProcess*>(shown))
            button = run->btStart;
        if (button && shown != pressed && button->isEnabled()) {
            pressed = shown;
            button->click();
        }
    });
    presser.start(10);

    const auto t0 = std::chrono::steady_clock::now();
    import.show();
    import.fillFileList(QString::fromStdString(recording.parent_path().string()));
    import.labelImportDir->setText(QString::fromStdString(recording.parent_path().string()));
    const auto rows = import.fileList->findItems(QString::fromStdString(recording.filename().string()),
                                                 Qt::MatchExactly, 0);
    if (rows.isEmpty()) {
        std::printf("the recording is not listed: no recording file of the system's own format\n");
        return 1;
    }
    import.fileList->setCurrentItem(rows.front());
    import.btImportClick();
    const auto t1 = std::chrono::steady_clock::now();
    presser.stop();
    import.hide();

    const auto t2 = std::chrono::steady_clock::now();
    fs::copy_file(recording, dir.path() / "copy.ecg");
    const auto t3 = std::chrono::steady_clock::now();

    StudyData study;
    const bool stored = db.firstStudy(study);
    const char* outcomes[] = {"failed", "not acquired", "acquired", "processed"};
    std::printf("outcome: %s, study state %d\n", outcomes[import.lastOutcome], stored ? study.status : -1);
    if (stored && study.status >= ACQUIRED_STUDY) {
        THolterStudy* opened = db.openStudy(study.id);
        if (study.status == PROCESSED_STUDY)
            std::printf("beats: %d, classes: %d\n", opened->beats->getCount(),
                        opened->classification->getClassCount());
        else // the study's ECG file holds the recording's samples as they were
            std::printf("stored samples: %s\n",
                        fileBytes(opened->signal->getPath(), static_cast<size_t>(opened->signal->getHeaderSize()))
                                == fileBytes(recording, 4096)
                            ? "identical to the file's"
                            : "DIFFERENT from the file's");
        db.closeStudy(opened);
    }
    std::printf("samples: %.1f MB\n", megabytes);
    std::printf("import: %.3f s, %.1f MB/s\n", seconds(t0, t1), megabytes / seconds(t0, t1));
    std::printf("plain copy: %.3f s, %.1f MB/s\n", seconds(t2, t3), megabytes / seconds(t2, t3));

    for (const std::string& text : technician.texts)
        std::printf("message: %s\n", text.c_str());
    return import.lastOutcome == TImportFlow::Acquired || import.lastOutcome == TImportFlow::Processed ? 0 : 1;
}
