#pragma once
// The clusters of one clustering run, largest first, with the rules that put
// a beat into a cluster and that dissolve clusters left at a single beat.
#include "processing/beatCluster.h"

#include <memory>
#include <vector>

class TBeat;
class TBeatList;
class TSignal;
class TWaveletTransform;

class IBeatClusterGroupObserver {
public:
    virtual void clustersMerged(int intoId, int fromId) = 0;
    // Every beat the cluster held is in the group's orphan beats already.
    virtual void clusterRemoved(int id) = 0;

protected:
    ~IBeatClusterGroupObserver() = default;
};

class TBeatClusterGroup {
public:
    static constexpr double prematurityTolerance = 0.05;
    static constexpr double qrsWidthTolerance = 0.025;
    // Beats between two passes over the single-beat clusters, and the age at
    // which such a cluster is dissolved.
    static constexpr int staleInterval = 5000;

    TBeatClusterGroup(TSignal* signal, TWaveletTransform* transform, TBeatList* beats);
    TBeatClusterGroup(const TBeatClusterGroup&) = delete;
    TBeatClusterGroup& operator=(const TBeatClusterGroup&) = delete;

    void setCorrelationThreshold(double value) { correlationThreshold = value; }
    void setRRTolerance(double seconds) { rrTolerance = seconds; }
    // The segment settings apply to clusters made afterwards.
    void setPreFiducial(double seconds) { preFiducial = seconds; }
    void setPostFiducial(double seconds) { postFiducial = seconds; }

    void addObserver(IBeatClusterGroupObserver* observer);
    void removeObserver(IBeatClusterGroupObserver* observer);

    // Puts the beat into a cluster, making one when none matches; answers
    // the cluster's id.
    int addBeat(const TBeat& beat);
    // Beats of dropped clusters, in the order they were dropped.
    const std::vector<int>& getOrphanBeats() const { return orphanBeats; }

    // The clusters, largest first (read by tests and the benchmark).
    const std::vector<std::unique_ptr<TBeatCluster>>& getClusters() const { return clusters; }
    int getBeatCounter() const { return beatCounter; }

    TSignal* signal;              // not owned
    TWaveletTransform* transform; // not owned
    TBeatList* beats;             // not owned
    double preFiducial = 0.1;
    double postFiducial = 0.2;
    double correlationThreshold = 0.8;
    double rrTolerance = 0.1;

    // The first cluster, largest first, that the beat may join; null for none.
    TBeatCluster* findCluster(const TBeat& beat);

protected:
    TBeatCluster* newCluster();
    void mergeStaleClusters(int age);
    void mergeClusters(int intoId, int fromId);
    void removeCluster(int id);
    void sortClusters();

private:
    // One beat's normalised segments, read at most once and only when a
    // cluster passes the cheap tests.
    struct SegmentCache {
        bool filled = false;
        double preFiducial = 0.0;
        int segmentLength = 0;
        std::vector<Vector> segments;
    };
    // Null when the cluster's segment settings differ from the cache's.
    const std::vector<Vector>* segmentsFor(const TBeat& beat, const TBeatCluster& cluster,
                                           SegmentCache& cache) const;
    TBeatCluster* findCluster(const TBeat& beat, SegmentCache& cache);
    bool matches(const TBeatCluster& cluster, const TBeat& beat, SegmentCache& cache) const;
    bool matches(const TBeatCluster& into, const TBeatCluster& stale) const;
    std::vector<std::unique_ptr<TBeatCluster>>::iterator position(int id);

    int beatCounter = 0;
    int nextId = 1;
    std::vector<std::unique_ptr<TBeatCluster>> clusters;
    std::vector<int> orphanBeats;
    std::vector<IBeatClusterGroupObserver*> observers; // not owned
};
