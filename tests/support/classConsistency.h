#pragma once
// What an open study's classes must hold whatever happened to its files:
// each beat listed once, by the class it stores, and each class's sums those
// of its members as they are stored now (the template sums too unless
// `templates` is false: a damaged file can hold any, and no opening reads
// every beat's samples to check them). Each fault found, in words.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

inline std::vector<std::string> classInconsistencies(THolterStudy& study, bool templates = true)
{
    std::vector<std::string> faults;
    auto say = [&](const std::string& text) { faults.push_back("study " + std::to_string(study.id) + ": " + text); };
    TBeatClassification& classes = *study.classification;
    std::vector<TBeatClass*> all = {classes.getDeletedBeatsClass(), classes.getUnclassifiedClass()};
    for (TBeatClass* cls = classes.getFirstClass(); cls; cls = classes.getNextClass())
        all.push_back(cls);
    const int count = study.beats->getCount();
    std::vector<int> listedBy(static_cast<size_t>(count), INT_MIN);
    const int channels = std::min(study.signal->channelCount, TBeatClass::maxChannels);
    for (TBeatClass* cls : all) {
        for (const int index : cls->beatIndices) {
            if (index < 0 || index >= count || listedBy[static_cast<size_t>(index)] != INT_MIN)
                say("beat " + std::to_string(index) + " listed twice or out of range, by class "
                    + std::to_string(cls->id));
            else
                listedBy[static_cast<size_t>(index)] = cls->id;
        }
        TBeatClass fresh(cls->id, study.signal, study.beats);
        fresh.recount(cls->beatIndices);
        auto near = [](double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; };
        bool same = near(cls->getRRSum(), fresh.getRRSum(), 9e-4)
                    && near(cls->getRRDeviationSum(), fresh.getRRDeviationSum(), 9e-4);
        std::vector<double> held(static_cast<size_t>(cls->getTemplateLength()));
        std::vector<double> expected(held.size());
        const double templateTolerance = 1e-6 * std::max(1, cls->getBeatCount());
        for (int c = 0; c < channels; ++c) {
            same = same && cls->getPolaritySum(c) == fresh.getPolaritySum(c)
                   && near(cls->getQRSWidthSum(c), fresh.getQRSWidthSum(c), 9e-4);
            if (!templates)
                continue;
            cls->getTemplateSum(c, held.data());
            fresh.getTemplateSum(c, expected.data());
            for (size_t i = 0; i < held.size(); ++i)
                same = same && near(held[i], expected[i], templateTolerance);
        }
        if (!same)
            say("the sums of class " + std::to_string(cls->id) + " are not its beats'");
    }
    // A beats file told damaged is never written: a beat it stores below -1
    // reads as deleted and is listed so, its number left as it is.
    const bool beatsKept = std::any_of(study.damagedFiles.begin(), study.damagedFiles.end(), [](const auto& n) {
        return n.what == StudyFileNotice::BeatsSizeDamaged;
    });
    TBeat beat;
    for (int i = 0; i < count; ++i)
        if (study.beats->getBeat(i, beat)
            && listedBy[static_cast<size_t>(i)] != (beatsKept && beat.classId < -1 ? -1 : beat.classId))
            say("beat " + std::to_string(i) + " stores class " + std::to_string(beat.classId) + ", listed by "
                + (listedBy[static_cast<size_t>(i)] == INT_MIN ? std::string("none")
                                                               : std::to_string(listedBy[static_cast<size_t>(i)])));
    return faults;
}
