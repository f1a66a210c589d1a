#pragma once
// The beat classifier of the processing run: every beat the detector reports
// goes at once into a cluster of the wavelet segments, and each cluster is
// the class of the same number in the study's classification.
#include "processing/beatClassificator.h"
#include "processing/beatClusterGroup.h"

#include <memory>
#include <mutex>

class TWaveletTransform;

class TBeatClusterizer : public TBeatClassificator, public IBeatClusterGroupObserver {
public:
    static constexpr double correlationThreshold = 0.8;
    static constexpr double rrTolerance = 0.1;
    static constexpr double preFiducial = 0.2;
    static constexpr double postFiducial = 0.3;

    // The transform of the processed signal; not owned, it must outlive the
    // clusterizer's run.
    explicit TBeatClusterizer(TWaveletTransform* transform);
    // Frees the group and leaves it and the detector when finish did not
    // run; what was classified so far stays as it is, and no beat keeps the
    // number of a class that was deleted.
    ~TBeatClusterizer() override;

    void classifyBeat(TBeat& beat) override;
    void start(TBeatList* beats, TSignal* signal, TQRSDetector* detector) override;
    // Gives every orphaned beat a class of its own above every number in use,
    // then saves and labels (TBeatClassificator::finish).
    void finish() override;

    void clustersMerged(int intoId, int fromId) override;
    // Every beat of the class is set to class 0 before the class goes, so
    // that none keeps a number no class has.
    void clusterRemoved(int id) override;

    const TBeatClusterGroup* getGroup() const { return group.get(); }

    // Held while the classification is touched, when given: its classes
    // read the study's recording, which lead threads read meanwhile under
    // this lock. Nothing that reads through the lock's gate runs under it.
    std::mutex* recordingLock = nullptr;

private:
    void releaseGroup() noexcept;
    std::unique_lock<std::mutex> lockRecording();

    TWaveletTransform* transform; // not owned
    std::unique_ptr<TBeatClusterGroup> group;
};
