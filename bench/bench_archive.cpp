// Archiving a study with a 24-hour, 3-channel, 250 Hz recording and
// extracting it again: both stream through 16 KiB pieces.
#include "model/studyArchive.h"
#include "model/zipFileExtractor.h"

#include "../tests/support/tempDir.h"
#include "benchSize.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const long long kFrames = holter::bench::sized(24LL * 3600 * 250, 8192LL * 4);
constexpr int kChannels = 3;

// Study 1's files, made once in a temporary folder.
class Study {
public:
    static const Study& get()
    {
        static const Study study;
        return study;
    }
    const std::filesystem::path& folder() const { return dir_.path(); }
    long long ecgBytes() const { return 4096 + kFrames * kChannels; }

private:
    Study()
    {
        std::FILE* f = std::fopen((dir_.path() / "00000001.ecg").c_str(), "wb");
        std::vector<signed char> piece(4096, 0);
        std::fwrite(piece.data(), 1, piece.size(), f);
        piece.resize(8192 * kChannels);
        for (long long done = 0; done < kFrames; done += 8192) {
            for (int i = 0; i < 8192; ++i) {
                // A beat-like bump every 200 samples over a little noise.
                const long long t = done + i;
                const double bump = std::exp(-std::pow(static_cast<double>(t % 200 - 100) / 6.0, 2.0));
                for (int c = 0; c < kChannels; ++c)
                    piece[i * kChannels + c] = static_cast<signed char>(90 * bump + (t * 7 + c) % 5 - 2);
            }
            std::fwrite(piece.data(), 1, piece.size(), f);
        }
        std::fclose(f);
        for (const char* ext : {".study", ".beats", ".class", ".events", ".report"}) {
            std::FILE* g = std::fopen((dir_.path() / (std::string("00000001") + ext)).c_str(), "wb");
            std::fputs("<small/>", g);
            std::fclose(g);
        }
    }
    TempDir dir_;
};

void BM_SaveStudyArchive(benchmark::State& state)
{
    const Study& study = Study::get();
    TempDir out;
    const std::string archive = (out.path() / "a.zip").string();
    for (auto _ : state)
        holter::studyarchive::save(study.folder(), 1, archive);
    state.SetBytesProcessed(state.iterations() * study.ecgBytes());
    state.counters["archive_MB"] = static_cast<double>(std::filesystem::file_size(archive)) / 1e6;
}
BENCHMARK(BM_SaveStudyArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractEcgEntry(benchmark::State& state)
{
    const Study& study = Study::get();
    TempDir out;
    const std::string archive = (out.path() / "a.zip").string();
    holter::studyarchive::save(study.folder(), 1, archive);
    for (auto _ : state) {
        TZipFileExtractor x(archive);
        x.LocateAndExtractFile("00000001.ecg", (out.path() / "x.ecg").string());
    }
    state.SetBytesProcessed(state.iterations() * study.ecgBytes());
}
BENCHMARK(BM_ExtractEcgEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
