#pragma once
// The beat classifier of the processing run: every beat the detector reports
// goes at once into a cluster of the wavelet segments, and each cluster is
// the class of the same number in the study's classification.
#include "processing/beatClassificator.h"
#include "processing/beatClusterGroup.h"

#include <memory>
#include <vector>

class TBeatClass;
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

    // When given, the classes read the recording through it from start
    // until the labelling (or the clusterizer's end), then through the
    // classification's signal again: a reader of the run's own, since lead
    // threads read the study's recording meanwhile and its block cache keeps
    // no lock. It must give the same samples.
    TSignal* recordingReader = nullptr;

private:
    void releaseGroup() noexcept;
    // A class to read through recordingReader until the run ends.
    void readThroughReader(TBeatClass* cls);
    // Every class given the reader reads the classification's signal again.
    void readThroughClassification() noexcept;

    TWaveletTransform* transform; // not owned
    std::unique_ptr<TBeatClusterGroup> group;
    std::vector<int> readingThroughReader; // class numbers; looked up, not walked
    bool specialClassesThroughReader = false;
};
