#pragma once
// A small study for the ECG control tests: a sample file in a temporary
// folder with a QRS-like spike per beat, its beat list and classification.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "testutil/tempDir.h"

#include <cmath>
#include <memory>
#include <vector>

struct EcgStudy {
    TempDir dir;
    int channels;
    int rate;
    std::unique_ptr<TRawFileSignal<signed char>> signal;
    std::unique_ptr<TRawFileBeatList> beats;
    std::unique_ptr<TRawFileBeatClassification> classes;

    explicit EcgStudy(int channelCount = 2, int samplingRate = 250) : channels(channelCount), rate(samplingRate)
    {
        TBeatClassification::clearBasicTypeLabels();
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
        signal = std::make_unique<TRawFileSignal<signed char>>((dir.path() / "s.ecg").string(), channels,
                                                                rate, 0, 1);
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "s.beats").string(), 1);
        classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                                (dir.path() / "s.class").string(), 1);
    }
    ~EcgStudy() { TBeatClassification::clearBasicTypeLabels(); }

    // seconds of signal: a spike (wide for the ventricular shape) 0.1 s after
    // each beat start, a low wave in between, value(t) overriding when set.
    void writeSignal(double seconds, const std::vector<double>& beatStarts, const std::vector<bool>& wide = {},
                     int leadOffFrom = -1, int leadOffTo = -1)
    {
        const int n = static_cast<int>(seconds * rate);
        std::vector<signed char> frames(static_cast<size_t>(n) * static_cast<size_t>(channels));
        std::vector<double> v(static_cast<size_t>(n), 0.0);
        for (size_t b = 0; b < beatStarts.size(); ++b) {
            const double r = beatStarts[b] + 0.1;
            const double width = (b < wide.size() && wide[b]) ? 0.04 : 0.012;
            const double amp = (b < wide.size() && wide[b]) ? -70 : 90;
            for (int i = std::max(0, static_cast<int>((r - 0.3) * rate)); i < std::min(n, static_cast<int>((r + 0.5) * rate)); ++i) {
                const double t = static_cast<double>(i) / rate - r;
                v[static_cast<size_t>(i)] += amp * std::exp(-t * t / (2 * width * width)) +
                                             12 * std::exp(-(t - 0.25) * (t - 0.25) / 0.004);
            }
        }
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                double s = v[static_cast<size_t>(i)] * (c == 1 ? 0.6 : 1.0) * (c == 2 ? -0.8 : 1.0) +
                           4 * std::sin(i * 0.02 + c);
                int q = static_cast<int>(std::lround(std::clamp(s, -127.0, 127.0)));
                if (i >= leadOffFrom && i < leadOffTo)
                    q = -128;
                frames[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    static_cast<signed char>(q);
            }
        signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
    }

    // A beat from t lasting d; fiducial 0.1 s after t on every channel; class
    // id (0 not classified, -1 deleted) created with type code when new.
    int addBeat(double t, double d, int classId, double rr = 0.8, double meanRR = 0.8, int typeCode = 0,
                const char* subtype = nullptr)
    {
        TBeat b(0, signal.get());
        b.time = t;
        b.duration = d;
        for (int c = 0; c < channels; ++c)
            b.setChannelValue(c, 0, t + 0.1);
        if (rr >= 0) {
            b.setGlobalValue(0, rr);
            b.setGlobalValue(1, meanRR);
        }
        b.classId = classId;
        const int index = beats->addBeat(b);
        TBeatClass* cls = nullptr;
        if (classId == 0)
            cls = classes->getUnclassifiedClass();
        else if (classId == -1)
            cls = classes->getDeletedBeatsClass();
        else if (!(cls = classes->getClass(classId))) {
            cls = classes->createClass(classId);
            cls->setType(typeCode, subtype);
        }
        cls->addBeat(index);
        if (classId == -1)
            beats->markDeleted(index);
        return index;
    }
};
