#pragma once
// The base of the beat classifiers: it follows the QRS detector, hands every
// new beat to its kind, and when detection is over saves the study's
// classification and labels every class N, V, S or U.
#include "model/beatClassification.h"
#include "model/vector.h"
#include "processing/qrsDetector.h"

#include <vector>

class TBeat;
class TBeatClassification;
class TBeatList;
class TSignal;
class TBeatClassificator;

class IBeatClassificatorObserver {
public:
    virtual void classificationProgress(TBeatClassificator* classificator, double percent) = 0;

protected:
    ~IBeatClassificatorObserver() = default;
};

class TBeatClassificator : public IQRSDetectorObserver {
public:
    static constexpr int typeCount = TBeatClassification::typeCount;

    TBeatClassificator() = default;
    // Leaves the detector when finish did not: the detector must outlive an
    // unfinished classificator.
    virtual ~TBeatClassificator();
    TBeatClassificator(const TBeatClassificator&) = delete;
    TBeatClassificator& operator=(const TBeatClassificator&) = delete;

    void qrsDetected(TQRSDetector* detector, TBeat& beat) override;
    virtual void classifyBeat(TBeat& beat) = 0;
    // Binds the beats and signal and, given a detector, registers with it.
    virtual void start(TBeatList* beats, TSignal* signal, TQRSDetector* detector);
    // Saves the classification, leaves the detector and labels the classes.
    // A failed save raises its holter::FileError and labels nothing.
    virtual void finish();

    // A value outside the five types is ignored.
    void setTypeDisabled(TBeatType type, bool disabled);
    bool isTypeDisabled(TBeatType type) const;
    void addObserver(IBeatClassificatorObserver* observer);
    void removeObserver(IBeatClassificatorObserver* observer);
    void notifyProgress(double percent);

    void labelClasses();

    // Set by the owner before start; not owned.
    TBeatClassification* classification = nullptr;

protected:
    void detach() noexcept;

    TBeatList* beats = nullptr;  // not owned
    TSignal* signal = nullptr;   // not owned
    TQRSDetector* detector = nullptr; // not owned; null once detached
    bool typeDisabled[typeCount] = {};
    std::vector<IBeatClassificatorObserver*> observers; // not owned
};

// Largest value over every shift of the cross-correlation of two templates
// (the largest element of their full convolution with one reversed).
double maxCrossCorrelation(const Vector& a, const Vector& b);
