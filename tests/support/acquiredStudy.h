#pragma once
// Studies that hold a recording, as acquisition leaves them (state acquired):
// any frames, or two channels of a regular synthetic rhythm.
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "support/syntheticEcg.h"

#include <string>

// A study in state acquired whose recording holds the given interleaved frames.
inline THolterStudy* newStudyWithFrames(TRawFileHolterDatabase& db, int rate, int channels, const std::string& frames,
                                        const std::string& recordingDateTime = "20260101103000")
{
    PatientData patient;
    db.addPatient(patient);
    StudyData d;
    d.patientId = patient.id;
    d.recordingDateTime = recordingDateTime;
    d.ECGSamplingRate = std::to_string(rate);
    d.ECGChannels = std::to_string(channels);
    d.ECGResolution = "8";
    THolterStudy* study = db.createStudy(d);
    if (!frames.empty())
        study->signal->appendInterleaved(frames.data(), static_cast<int>(frames.size()));
    study->status = ACQUIRED_STUDY;
    return study;
}

inline THolterStudy* newAcquiredStudy(TRawFileHolterDatabase& db, int rate, double seconds,
                                      const std::string& recordingDateTime = "20260101103000")
{
    synth::Options o;
    o.rate = rate;
    o.seconds = seconds;
    o.noiseSteps = 1.0;
    const std::string frames = synth::interleave(synth::render(synth::regular(0.5, 0.8, seconds), o));
    return newStudyWithFrames(db, rate, 2, frames, recordingDateTime);
}

// Beats as processing leaves them, without the processing: a beat a second
// from 1 s, on every channel, in classes 1 to `classes` taken in turn
// (class 2 labelled V, the others N).
inline void addBeatsInClasses(THolterStudy& study, int beats, int classes)
{
    for (int c = 1; c <= classes; ++c)
        study.classification->createClass(c)->setType(c == 2 ? 1 : 0, nullptr);
    for (int i = 0; i < beats; ++i) {
        TBeat b(0, study.signal);
        b.time = 1.0 + i;
        b.duration = 0.1;
        b.setGlobalValue(TGlobalMeasure::RR, 1.0);
        for (int c = 0; c < study.signal->channelCount; ++c)
            b.setChannelValue(c, TChannelMeasure::Fiducial, b.time);
        study.classification->getClass(1 + i % classes)->addBeat(study.beats->addBeat(b));
    }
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
