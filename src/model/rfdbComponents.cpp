// The file-backed parts of a study, made over its files anew or opened.
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "model/printOptionKeys.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"

#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/numtext.h"

#include <cstdio>

namespace {

// Size passed to every ECG signal as the space that sits ahead of the samples for the header text,
// which writeEcgHeader later fills.
constexpr int kEcgHeaderSize = 4096;
constexpr double kDefaultGain = 4.0; // mV, for a range the record leaves at 0

// Shared by createSignal (mode 1) and openSignal (mode 0). The format is parsed from the text
// fields of the study record and checked before any signal object exists, so an invalid record
// yields no signal at all. The operation name is used only to say which caller failed in the error
// text.
std::unique_ptr<TRawFileSignal<signed char>> makeSignal(const std::string& path, const StudyData& data,
                                                        uint8_t mode, const char* operation)
{
    using holter::numtext::leadingDouble;
    using holter::numtext::leadingInt;
    const int resolution = leadingInt(data.ECGResolution);
    const int channels = leadingInt(data.ECGChannels);
    const int samplingRate = leadingInt(data.ECGSamplingRate);
    double minimum = leadingDouble(data.ECGGainMin);
    // A zero in either bound falls back to 4 mV on its own side. For example, a record with min
    // "0.00" and max "2.50" gives a range of -4 to 2.5. The check below is written as !(minimum <
    // maximum), which also rejects a NaN in either bound.
    double maximum = leadingDouble(data.ECGGainMax);
    if (minimum == 0.0)
        minimum = -kDefaultGain;
    if (maximum == 0.0)
        maximum = kDefaultGain;
    // A step of zero or beyond double range would poison every value in mV.
    if (resolution < 1 || resolution > 30 || !(minimum < maximum)
        || samplingRate < TRawFileHolterDatabase::kMinSamplingRate
        || samplingRate > TRawFileHolterDatabase::kMaxSamplingRate)
        throw holter::ModelError(std::string("TRawFileHolterDatabase::") + operation
                                 + " : formato de señal no válido");

    // The range and resolution are set after construction, and the channels are named last, so
    // naming sees the channels the constructor built. The channel count is not checked above.
    auto signal = std::make_unique<TRawFileSignal<signed char>>(path, channels, samplingRate, kEcgHeaderSize, mode);
    signal->setRange(minimum, maximum);
    signal->setResolution(resolution);
    TRawFileHolterDatabase::nameChannels(*signal, data);
    return signal;
}

} // namespace

// Each channel slot that exists gets a translated, numbered default name first. applyChannelNames
// runs afterwards, so any name it sets replaces the default.
void TRawFileHolterDatabase::nameChannels(TSignal& signal, const StudyData& data)
{
    // The format has been checked to hold exactly one "%i".
    const std::string format = holter::i18n::translateFormat(holter::i18n::kDefaultDomain, "Canal %i");
    for (int i = 0; i < signal.channelCount; ++i) {
        // Empty slots are skipped, but numbering still follows the slot index. Slot 2 is named
        // "Canal 3" even when slot 1 is empty.
        if (!signal.channels[i])
            continue;
        char name[256];
        // snprintf cuts a longer translation to 255 characters plus the terminator.
        std::snprintf(name, sizeof name, format.c_str(), i + 1);
        signal.channels[i]->setName(name);
    }
    applyChannelNames(data, signal);
}

std::unique_ptr<TRawFileSignal<signed char>> TRawFileHolterDatabase::createSignal(const std::string& path,
                                                                                const StudyData& data)
{
    // Every create/open pair in this file differs only in the flag it passes: 1 for create, 0 for
    // open.
    return makeSignal(path, data, 1, "createSignal");
}

std::unique_ptr<TRawFileSignal<signed char>> TRawFileHolterDatabase::openSignal(const std::string& path,
                                                                              const StudyData& data)
{
    return makeSignal(path, data, 0, "openSignal");
}

std::unique_ptr<TRawFileBeatList> TRawFileHolterDatabase::createBeatList(TSignal* signal, const std::string& path)
{
    return std::make_unique<TRawFileBeatList>(signal, path, 1);
}

std::unique_ptr<TRawFileBeatList> TRawFileHolterDatabase::openBeatList(TSignal* signal, const std::string& path)
{
    return std::make_unique<TRawFileBeatList>(signal, path, 0);
}

std::unique_ptr<TRawFileBeatClassification> TRawFileHolterDatabase::createClassification(TSignal* signal,
                                                                                       TBeatList* beats,
                                                                                       const std::string& path)
{
    return std::make_unique<TRawFileBeatClassification>(signal, beats, path, 1);
}

std::unique_ptr<TRawFileBeatClassification> TRawFileHolterDatabase::openClassification(TSignal* signal,
                                                                                     TBeatList* beats,
                                                                                     const std::string& path)
{
    return std::make_unique<TRawFileBeatClassification>(signal, beats, path, 0);
}

std::unique_ptr<TRawFileHolterEventList> TRawFileHolterDatabase::createEventList(TSignal* signal,
                                                                                const std::string& path)
{
    return std::make_unique<TRawFileHolterEventList>(signal, path, 1);
}

std::unique_ptr<TRawFileHolterEventList> TRawFileHolterDatabase::openEventList(TSignal* signal,
                                                                              const std::string& path)
{
    return std::make_unique<TRawFileHolterEventList>(signal, path, 0);
}

std::unique_ptr<TXmlFileHolterReportData> TRawFileHolterDatabase::createReportData(const std::string& path)
{
    // A new report is filled from the database's default options under every print key, then saved
    // at once. A new study therefore starts with a copy of the defaults in force at creation. This
    // needs defaultReportOptions to be set already.
    auto report = std::make_unique<TXmlFileHolterReportData>(path, true);
    for (const char* key : kPrintOptionKeys)
        report->setOption(key, defaultReportOptions->getOption(key));
    report->save();
    return report;
}

std::unique_ptr<TXmlFileHolterReportData> TRawFileHolterDatabase::openReportData(const std::string& path)
{
    // An opened report keeps what its file holds; the defaults are not applied.
    return std::make_unique<TXmlFileHolterReportData>(path, false);
}
