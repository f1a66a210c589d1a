#pragma once
// A processed study as the report sees one: two hours of two-lead synthetic
// ECG at 250 Hz with a rate drifting between about 60 and 95 bpm, ventricular
// premature beats with their compensatory pause, supraventricular premature
// beats, one pause of 2.8 s; detected, classified and labelled by the
// processing run, and every analysis registered and run.
#include "analysis/analysisRegistration.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterStudyResults.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/processingRun.h"
#include "support/acquiredStudy.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

class RealisticStudy {
public:
    static constexpr int kRate = 250;
    static constexpr double kSeconds = 2 * 3600.0;
    // The recording starts on 2026-12-11 at 08:17:43.
    static constexpr const char* kStart = "20261211081743";
    static constexpr double kPauseAt = 3000.0;

    // The R wave of the first beat at `firstR` s.
    static std::vector<synth::Beat> rhythm(double firstR = 0.6)
    {
        std::vector<synth::Beat> beats;
        double t = firstR;
        int n = 0;
        while (t < kSeconds - 1.0) {
            const double bpm = 77 + 16 * std::sin(2 * M_PI * t / 3000.0) + 3 * std::sin(2 * M_PI * t / 17.0);
            const double rr = 60.0 / bpm;
            ++n;
            if (n % 97 == 0) { // ventricular, early, then a compensatory pause
                beats.push_back({t - 0.35 * rr, synth::Shape::Wide});
                t += 1.65 * rr;
                continue;
            }
            if (n % 151 == 0) { // supraventricular, early, no full pause
                beats.push_back({t - 0.3 * rr, synth::Shape::NoP});
                t += rr;
                continue;
            }
            beats.push_back({t, synth::Shape::Normal});
            t += (t < kPauseAt && t + rr >= kPauseAt) ? 2.8 : rr;
        }
        return beats;
    }

    explicit RealisticStudy(double firstR = 0.6)
    {
        synth::Options o;
        o.rate = kRate;
        o.seconds = kSeconds;
        o.noiseSteps = 1.0;
        o.wanderSteps = 2.0;
        const std::string frames = synth::interleave(synth::render(rhythm(firstR), o));
        study = newStudyWithFrames(db, kRate, 2, frames, kStart);
        study->signal->channels[0]->setName("CH1 (V5)");
        study->signal->channels[1]->setName("CH2 (V1)");
        TProcessingRun run(study);
        if (!run.run(nullptr))
            throw std::runtime_error("processing of the realistic study failed");
        analyses = registerAnalyses(*study, db);
        holter::updateResults(*study, nullptr);
    }
    ~RealisticStudy() { unregisterAnalyses(*study, analyses); }
    RealisticStudy(const RealisticStudy&) = delete;
    RealisticStudy& operator=(const RealisticStudy&) = delete;

    // A result of a registered analysis, or null.
    template <class T>
    T* result(const char* analysis, const char* name) const
    {
        THolterAnalysis* a = study->getAnalysis(analysis);
        return a ? dynamic_cast<T*>(a->getResult(name)) : nullptr;
    }

    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    THolterStudy* study = nullptr;
    std::vector<std::unique_ptr<THolterAnalysis>> analyses;
};
