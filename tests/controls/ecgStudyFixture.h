#pragma once
// A small study for the ECG control tests: a sample file in a temporary
// folder with an ECG-like beat per listed start, its beat list and classification.
#include "ecgFixtures.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/rawFileBeatClassification.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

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
        ecgtest::useTokenLabels();
        signal = std::make_unique<TRawFileSignal<signed char>>((dir.path() / "s.ecg").string(), channels,
                                                                rate, 0, 1);
        beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir.path() / "s.beats").string(), 1);
        classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                                (dir.path() / "s.class").string(), 1);
    }
    ~EcgStudy() { TBeatClassification::clearBasicTypeLabels(); }

    // seconds of signal with an R peak 0.1 s after each beat start (the
    // ventricular shape where `wide` says so); samples leadOffFrom up to
    // leadOffTo read -128 on every channel, as when a lead comes off.
    void writeSignal(double seconds, const std::vector<double>& beatStarts, const std::vector<bool>& wide = {},
                     int leadOffFrom = -1, int leadOffTo = -1)
    {
        std::vector<synth::Beat> peaks;
        for (size_t k = 0; k < beatStarts.size(); ++k)
            peaks.push_back({beatStarts[k] + 0.1,
                             k < wide.size() && wide[k] ? synth::Shape::Wide : synth::Shape::Normal});
        synth::Options o;
        o.rate = rate;
        o.leads = channels;
        o.seconds = seconds;
        const double gains[] = {1.0, 0.6, -0.8, 0.4};
        std::copy(gains, gains + 4, o.leadGain);
        const auto leads = synth::render(peaks, o);
        const size_t n = leads[0].size();
        std::vector<signed char> frames(n * static_cast<size_t>(channels));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                const bool off = static_cast<int>(i) >= leadOffFrom && static_cast<int>(i) < leadOffTo;
                frames[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    static_cast<signed char>(off ? -128 : leads[static_cast<size_t>(c)][i]);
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
            b.setChannelValue(c, TChannelMeasure::Fiducial, t + 0.1);
        if (rr >= 0) {
            b.setGlobalValue(TGlobalMeasure::RR, rr);
            b.setGlobalValue(TGlobalMeasure::MeanRR, meanRR);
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
