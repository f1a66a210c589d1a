// The processing dialog on one recording, in the foreground and in background
// mode ("Segundo plano": every thread of the run at the system's lowest
// scheduling and I/O priority), offscreen, in alternating runs: the seconds
// from "Iniciar" to the dialog's answer, each run on a study of its own.
//
//   bench_background [--recording FILE] [--pairs N]
//       FILE: a recording of the system's own format (wfdb2holter.py --rate
//       250); without it, a synthetic hour of two leads (two minutes in a
//       smoke run). N pairs of runs, foreground first (1 unless given).
//
// On a machine where other programs want the processor the background runs
// wait for them: the figure that answers the target is the one on an
// otherwise idle machine, so the load average is printed beside it.
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/ui/fProcess.h"

#include "../tests/support/acquiredStudy.h"
#include "../tests/support/scriptedMessages.h"
#include "../tests/support/tempDir.h"
#include "../tests/support/typeLabels.h"
#include "benchSize.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Recording {
    int rate = 250;
    int channels = 2;
    std::string frames; // interleaved samples
};

// The samples of a recording file as its header describes them; empty
// frames when the file is not one.
Recording readRecording(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Recording r;
    const std::string header = bytes.substr(0, std::min<std::size_t>(bytes.size(), 4096));
    std::smatch m;
    if (!std::regex_search(header, m, std::regex("offsetToData=\"([0-9]+)\"")))
        return r;
    const std::size_t offset = std::stoul(m[1]);
    if (std::regex_search(header, m, std::regex("<channels>([0-9]+)</channels>")))
        r.channels = std::stoi(m[1]);
    if (std::regex_search(header, m, std::regex("<samplingRate>([0-9]+)</samplingRate>")))
        r.rate = std::stoi(m[1]);
    if (offset < bytes.size())
        r.frames = bytes.substr(offset);
    return r;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// One run through the dialog, pressed as the technician presses it; the
// seconds to its answer, or a negative figure when the run did not complete.
double runDialog(THolterStudy* study, bool background)
{
    TFormProcess dialog;
    dialog.setStudy(study);
    std::chrono::steady_clock::time_point start;
    QTimer::singleShot(0, [&] {
        start = std::chrono::steady_clock::now();
        dialog.btStart->click();
        if (background)
            dialog.enterBackground();
    });
    const ModalResult result = dialog.showModal();
    const double s = seconds(start, std::chrono::steady_clock::now());
    return result == 1 ? s : -1.0;
}

double loadAverage()
{
    double load = -1;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScopedTypeLabels labels;
    ScriptedMessages messages;

    fs::path file;
    int pairs = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--recording") == 0 && i + 1 < argc)
            file = argv[++i];
        else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
            pairs = std::max(1, std::atoi(argv[++i]));
    }
    Recording recording;
    if (!file.empty()) {
        recording = readRecording(file);
        if (recording.frames.empty()) {
            std::printf("%s: not a recording of the system's own format\n", file.c_str());
            return 1;
        }
    } else {
        synth::Options o;
        o.seconds = holter::bench::sized(3600.0, 120.0);
        o.noiseSteps = 1.0;
        recording.frames = synth::interleave(synth::render(synth::regular(0.5, 0.8, o.seconds), o));
    }

    TempDir dir;
    TRawFileHolterDatabase db(dir.path() / "HOLTER.DB", dir.path() / "settings.ini");
    std::vector<double> times[2];
    for (int pair = 0; pair < pairs; ++pair)
        for (const bool background : {false, true}) {
            THolterStudy* study = newStudyWithFrames(db, recording.rate, recording.channels, recording.frames);
            const double load = loadAverage();
            const double s = runDialog(study, background);
            db.closeStudy(study);
            if (s < 0) {
                std::printf("the run did not complete\n");
                for (const std::string& text : messages.texts)
                    std::printf("  %s\n", text.c_str());
                return 1;
            }
            std::printf("%s run: %.3f s (load average %.2f before it)\n", background ? "background" : "foreground",
                        s, load);
            times[background].push_back(s);
        }
    for (auto& t : times)
        std::sort(t.begin(), t.end());
    const double foreground = times[0][times[0].size() / 2];
    const double background = times[1][times[1].size() / 2];
    std::printf("foreground: %.3f s\n", foreground);
    std::printf("background: %.3f s\n", background);
    std::printf("background over foreground: %.2f\n", background / foreground);
    std::printf("load average: %.2f\n", loadAverage());
    return 0;
}
