#pragma once
// A recording file of the system's own format as a recorder would leave it:
// the 4096-byte "holterFile" header (ISO-8859-1, a patient whose name has
// accents), then three leads of synthetic ECG at 250 Hz interleaved as
// signed 8-bit samples. The rhythm holds ventricular premature beats with
// their compensatory pause, supraventricular premature beats and one pause.
#include "support/syntheticEcg.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace road {

inline constexpr int kRate = 250;
inline constexpr int kChannels = 3;
inline constexpr double kPauseAt = 150.0; // seconds
inline constexpr double kPauseLength = 2.8;
// What the header holds, in UTF-8.
inline constexpr const char* kName = "José";
inline constexpr const char* kSurname = "Núñez";
inline constexpr const char* kRecordingStart = "20261211081743";

inline std::vector<synth::Beat> rhythm(double seconds)
{
    std::vector<synth::Beat> beats;
    double t = 0.6;
    int n = 0;
    while (t < seconds - 1.0) {
        const double bpm = 74 + 8 * std::sin(2 * M_PI * t / 240.0);
        const double rr = 60.0 / bpm;
        ++n;
        if (n % 29 == 0) { // ventricular, early, then a compensatory pause
            beats.push_back({t - 0.35 * rr, synth::Shape::Wide});
            t += 1.65 * rr;
            continue;
        }
        if (n % 41 == 0) { // supraventricular, early, no full pause
            beats.push_back({t - 0.3 * rr, synth::Shape::NoP});
            t += rr;
            continue;
        }
        beats.push_back({t, synth::Shape::Normal});
        t += (t < kPauseAt && t + rr >= kPauseAt) ? kPauseLength : rr;
    }
    return beats;
}

// UTF-8 text as ISO-8859-1 bytes (every character here is in Latin-1).
inline std::string latin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            throw std::invalid_argument("not Latin-1 text");
        }
    }
    return out;
}

inline std::string header()
{
    return latin1(std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                              "<holterFile version=\"1\" offsetToData=\"4096\"><patient><name>")
                  + kName + "</name><surname>" + kSurname
                  + "</surname><age>58</age></patient>"
                    "<studyDateTime>"
                  + kRecordingStart + "</studyDateTime><recordingDateTime>" + kRecordingStart
                  + "</recordingDateTime><institution>Clínica del Sur</institution>"
                    "<ecg><sampleFormat>signed char</sampleFormat><samplingRate>250</samplingRate>"
                    "<channels>3</channels><resolution>8</resolution><gain min=\"-4\" max=\"4\"/>"
                    "<channelList count=\"3\"><channel id=\"0\" name=\"V5\"/><channel id=\"1\" name=\"V1\"/>"
                    "<channel id=\"2\" name=\"aVF\"/></channelList></ecg>"
                    "<application name=\"road\"><device><device_type>usb</device_type><model>R</model>"
                    "</device></application></holterFile>");
}

// Writes the recording: `seconds` of ECG (a few minutes is enough for every
// analysis to have something to show).
inline void writeRecording(const std::filesystem::path& path, double seconds = 300.0)
{
    synth::Options o;
    o.rate = kRate;
    o.leads = kChannels;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    o.wanderSteps = 2.0;
    std::string bytes = header();
    if (bytes.size() > 4096)
        throw std::logic_error("recording header longer than its block");
    bytes.resize(4096, '\0');
    bytes += synth::interleave(synth::render(rhythm(seconds), o));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace road
