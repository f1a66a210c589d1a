#pragma once
// A study that holds a recording, as acquisition leaves it: two channels of
// a regular synthetic rhythm, state acquired.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "support/syntheticEcg.h"

#include <string>

inline THolterStudy* newAcquiredStudy(TRawFileHolterDatabase& db, int rate, double seconds,
                                      const std::string& recordingDateTime = "20260101103000")
{
    PatientData patient;
    db.addPatient(patient);
    StudyData d;
    d.patientId = patient.id;
    d.recordingDateTime = recordingDateTime;
    d.ECGSamplingRate = std::to_string(rate);
    d.ECGChannels = "2";
    d.ECGResolution = "8";
    THolterStudy* study = db.createStudy(d);
    synth::Options o;
    o.rate = rate;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    const std::string frames = synth::interleave(synth::render(synth::regular(0.5, 0.8, seconds), o));
    study->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
    study->status = ACQUIRED_STUDY;
    return study;
}

// Beats whose class exists in the study's classification.
inline int classifiedBeats(THolterStudy* study)
{
    int n = 0;
    TBeat beat;
    for (int i = 0; study->beats->getBeat(i, beat); ++i)
        n += beat.classId > 0 && study->classification->getClass(beat.classId) != nullptr;
    return n;
}

// The class with the most beats, the first of equals; null without classes.
inline const TBeatClass* largestClass(TBeatClassification& classification)
{
    const TBeatClass* largest = nullptr;
    for (TBeatClass* c = classification.getFirstClass(); c; c = classification.getNextClass())
        if (!largest || c->getBeatCount() > largest->getBeatCount())
            largest = c;
    return largest;
}
