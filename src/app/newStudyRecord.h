#pragma once
// The plain parts of "Nuevo estudio": the recording start proposed from a
// memory card's header, its battery warning, the signal fields of the new
// study's record, the recorder properties copied into the study, and the
// recording source made from the configured link.
#include "model/studyData.h"
#include "recorders/recorderDevices.h"
#include "recorders/source.h"

#include <QDate>
#include <QDateTime>

#include <array>
#include <functional>
#include <memory>
#include <string>

class THolterDatabase;
class THolterStudy;

namespace holter {

// The day before `today` at 00:00, or the card's "yyyymmddhhnnss" date when
// all six of its numbers read and form a date-time.
QDateTime proposedRecordingStart(const std::string& cardDate, QDate today);

// The translated warning for a card's low-battery mark (seconds from the
// recording start), "" when there is none. An exhausted battery says the
// recording stopped; otherwise a mark after 0 s says the charge was low.
std::string batteryWarning(double markSeconds, bool exhausted);

// The recorder link's sources: "usb", "memory card", "lpt1", "lpt2" without
// regard to case, opened through the given device settings. Creating one
// reaches the recorder and throws its message when it cannot; any other key
// throws "El origen de grabación definido no es válido".
using SourceFactory =
    std::function<std::unique_ptr<TSource>(const std::string& key, const RecorderDeviceSettings& devices)>;
std::unique_ptr<TSource> createRecordingSource(const std::string& key, const RecorderDeviceSettings& devices);

// Sample format, channels, rate, resolution, gain range (the configured
// gain when "adquisition/userDefinedECGGain" reads as an integer other than
// 0, else the source's range) and the three channel names, an empty lead
// named by the translated "Canal n".
void fillSignalFields(StudyData& record, TSource& source, THolterDatabase& database);

// "device_type" .. "recording_length", in the order they are copied.
extern const std::array<const char*, 14> kDeviceProperties;
void copyDeviceProperties(TSource& source, THolterStudy& study);

} // namespace holter
