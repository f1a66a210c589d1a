// Scratch ECG files: a treated copy of a study's recording, written beside
// the study's files and then moved over its ECG file or deleted.
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"

#include "platform/check.h"
#include "platform/errors.h"
#include "platform/fsutil.h"
#include "platform/numtext.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr int kHeaderSize = 4096;
// Far more draws than a folder of real scratch files can use up.
constexpr int kMaxDraws = 100000;

// One generator for the run, seeded with the time at its first use.
int drawScratchNumber()
{
    static std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return TRawFileHolterDatabase::kFirstScratchNumber
           + static_cast<int>(generator() % TRawFileHolterDatabase::kScratchNumbers);
}

} // namespace

int TRawFileHolterDatabase::createEcgFile(THolterStudy* study)
{
    HOLTER_CHECK(study && study->signal, "rfdbScratch");
    // The header is the study's own; built first, so a header that cannot be
    // stored leaves no file behind.
    const std::string header = buildEcgHeader(study);

    int number = 0;
    for (int draw = 0; draw < kMaxDraws && number == 0; ++draw) {
        const int candidate = drawScratchNumber();
        std::error_code ec;
        if (!fs::exists(studyFilePath(candidate, ".ecg"), ec) && !ec)
            number = candidate;
    }
    if (number == 0)
        throw holter::FileError("error creating file");

    const std::string path = studyFilePath(number, ".ecg").string();
    try {
        TRawFileSignal<signed char> scratch(path, study->signal->channelCount, study->signal->samplingRate,
                                            kHeaderSize, 1);
        for (int i = 0; i < scratch.channelCount; ++i) {
            if (scratch.channels[i] && study->signal->channels[i])
                scratch.channels[i]->setName(study->signal->channels[i]->getName());
        }
        writeEcgHeader(scratch, header);
    } catch (...) {
        std::error_code ec;
        fs::remove(path, ec);
        throw;
    }
    return number;
}

TRawFileSignal<signed char>* TRawFileHolterDatabase::openEcgFile(int fileId)
{
    const fs::path path = studyFilePath(fileId, ".ecg");
    StudyData record;
    PatientData patient;
    readEcgHeader(path, record, patient);
    // A damaged header gives no channel count, which the signal refuses; the
    // rate follows the rule of the study open.
    const int samplingRate = holter::numtext::leadingInt(record.ECGSamplingRate);
    if (samplingRate < kMinSamplingRate || samplingRate > kMaxSamplingRate)
        throw holter::ModelError("TRawFileHolterDatabase::openEcgFile : formato de señal no válido");
    auto signal = std::make_unique<TRawFileSignal<signed char>>(
        path.string(), holter::numtext::leadingInt(record.ECGChannels), samplingRate, kHeaderSize, 0);
    nameChannels(*signal, record);
    return signal.release();
}

void TRawFileHolterDatabase::closeEcgFile(TRawFileSignal<signed char>* signal)
{
    delete signal;
}

void TRawFileHolterDatabase::deleteEcgFile(int fileId)
{
    const fs::path path = studyFilePath(fileId, ".ecg");
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        throw holter::ModelError("THolterDatabase::deleteEcgFile : no se pudo borrar el archivo");
}

void TRawFileHolterDatabase::moveEcgFile(int from, int to)
{
    // One rename replaces the target at once; when it fails the target stays
    // as it was. The new recording reaches the disk first, so a power cut
    // right after the rename cannot leave the study with a hollow file.
    const fs::path source = studyFilePath(from, ".ecg");
    const fs::path target = studyFilePath(to, ".ecg");
    if (!holter::fsutil::syncFile(source) || std::rename(source.c_str(), target.c_str()) != 0)
        throw holter::ModelError("THolterDatabase::moveEcgFile : no se pudo mover el archivo");
    holter::fsutil::syncFolderOf(target);
}
