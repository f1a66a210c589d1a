#include "processing/beatClusterGroup.h"

#include "model/beat.h"
#include "model/signal.h"

#include <algorithm>

TBeatClusterGroup::TBeatClusterGroup(TSignal* signal, TWaveletTransform* transform, TBeatList* beats)
    : signal(signal), transform(transform), beats(beats)
{
}

void TBeatClusterGroup::addObserver(IBeatClusterGroupObserver* observer)
{
    observers.push_back(observer);
}

void TBeatClusterGroup::removeObserver(IBeatClusterGroupObserver* observer)
{
    std::erase(observers, observer);
}

const std::vector<Vector>* TBeatClusterGroup::segmentsFor(const TBeat& beat, const TBeatCluster& cluster,
                                                          SegmentCache& cache) const
{
    if (!cache.filled) {
        cache.segments = cluster.getNormalisedSegments(beat);
        cache.preFiducial = cluster.preFiducial;
        cache.segmentLength = cluster.segmentLength;
        cache.filled = true;
    }
    if (cache.preFiducial != cluster.preFiducial || cache.segmentLength != cluster.segmentLength)
        return nullptr;
    return &cache.segments;
}

bool TBeatClusterGroup::matches(const TBeatCluster& c, const TBeat& beat, SegmentCache& cache) const
{
    // Cheapest tests first; the segments are read only past them.
    if (!c.matchesLeadPresence(beat) || !c.matchesPolarity(beat))
        return false;
    if (c.rrDifference(beat) > rrTolerance)
        return false;
    if (c.prematurityDifference(beat) > prematurityTolerance)
        return false;
    for (int ch = 0; ch < c.channelCount(); ++ch)
        if (c.leadPresent[ch] && c.qrsWidthDifference(beat, ch) > qrsWidthTolerance)
            return false;
    const std::vector<Vector>* segments = segmentsFor(beat, c, cache);
    if (!segments) {
        for (int ch = 0; ch < c.channelCount(); ++ch) {
            if (c.leadPresent[ch] && c.correlation(beat, ch) < correlationThreshold)
                return false;
        }
        return true;
    }
    // Every present lead's correlation at once: the first lead passes far
    // more often than not.
    const Vector* segment[TBeatCluster::maxChannels] = {};
    const Vector* shape[TBeatCluster::maxChannels] = {};
    int present = 0;
    for (int ch = 0; ch < c.channelCount(); ++ch) {
        if (c.leadPresent[ch]) {
            segment[present] = &(*segments)[static_cast<size_t>(ch)];
            shape[present] = &c.templates[ch];
            ++present;
        }
    }
    if (present == 0)
        return true;
    double r[TBeatCluster::maxChannels];
    dotProducts(segment, shape, present, r);
    for (int k = 0; k < present; ++k) {
        if (r[k] < correlationThreshold)
            return false;
    }
    return true;
}

bool TBeatClusterGroup::matches(const TBeatCluster& o, const TBeatCluster& s) const
{
    if (!o.sameLeadPresence(s) || !o.samePolarity(s))
        return false;
    if (o.rrDifference(s) > rrTolerance || o.prematurityDifference(s) > prematurityTolerance)
        return false;
    for (int ch = 0; ch < o.channelCount(); ++ch) {
        if (!o.leadPresent[ch])
            continue;
        if (o.qrsWidthDifference(s, ch) > qrsWidthTolerance)
            return false;
        if (o.templateCorrelation(s, ch) < correlationThreshold)
            return false;
    }
    return true;
}

TBeatCluster* TBeatClusterGroup::findCluster(const TBeat& beat, SegmentCache& cache)
{
    for (const auto& c : clusters)
        if (matches(*c, beat, cache))
            return c.get();
    return nullptr;
}

TBeatCluster* TBeatClusterGroup::findCluster(const TBeat& beat)
{
    SegmentCache cache;
    return findCluster(beat, cache);
}

TBeatCluster* TBeatClusterGroup::newCluster()
{
    clusters.push_back(std::make_unique<TBeatCluster>(nextId++, signal, transform, preFiducial, postFiducial));
    return clusters.back().get();
}

int TBeatClusterGroup::addBeat(const TBeat& beat)
{
    SegmentCache cache;
    TBeatCluster* c = findCluster(beat, cache);
    if (c == nullptr)
        c = newCluster();
    const std::vector<Vector>* segments = segmentsFor(beat, *c, cache);
    if (segments)
        c->addBeat(beat, *segments);
    else
        c->addBeat(beat);
    const int id = c->id;
    if (beatCounter % staleInterval == 0)
        mergeStaleClusters(staleInterval);
    sortClusters();
    ++beatCounter;
    return id;
}

std::vector<std::unique_ptr<TBeatCluster>>::iterator TBeatClusterGroup::position(int id)
{
    return std::find_if(clusters.begin(), clusters.end(), [id](const auto& c) { return c->id == id; });
}

void TBeatClusterGroup::mergeStaleClusters(int age)
{
    std::vector<int> stale;
    for (const auto& c : clusters)
        if (c->beatCount == 1 && beatCounter - c->lastBeatIndex >= age)
            stale.push_back(c->id);

    for (int id : stale) {
        const auto s = position(id);
        if (s == clusters.end())
            continue;
        const TBeatCluster* into = nullptr;
        for (const auto& o : clusters) {
            if (o.get() != s->get() && matches(*o, **s)) {
                into = o.get();
                break;
            }
        }
        if (into != nullptr) {
            mergeClusters(into->id, id);
        } else {
            // A stale cluster may have absorbed another earlier in this pass:
            // every beat it holds is orphaned, not only its own.
            std::vector<int> members = (*s)->memberBeats;
            std::sort(members.begin(), members.end());
            orphanBeats.insert(orphanBeats.end(), members.begin(), members.end());
            removeCluster(id);
        }
    }
}

void TBeatClusterGroup::mergeClusters(int intoId, int fromId)
{
    const auto into = position(intoId);
    const auto from = position(fromId);
    if (into == clusters.end() || from == clusters.end() || into == from)
        return;
    (*into)->merge(**from);
    clusters.erase(from);
    // A copy: an observer may unregister while it is told.
    const std::vector<IBeatClusterGroupObserver*> told = observers;
    for (IBeatClusterGroupObserver* o : told)
        o->clustersMerged(intoId, fromId);
}

void TBeatClusterGroup::removeCluster(int id)
{
    const auto it = position(id);
    if (it == clusters.end())
        return;
    clusters.erase(it);
    const std::vector<IBeatClusterGroupObserver*> told = observers;
    for (IBeatClusterGroupObserver* o : told)
        o->clusterRemoved(id);
}

void TBeatClusterGroup::sortClusters()
{
    // Stable insertion sort by descending size: after one beat the order is
    // almost right, and equal sizes keep the order they reached it in.
    for (size_t i = 1; i < clusters.size(); ++i) {
        size_t j = i;
        while (j > 0 && clusters[j - 1]->beatCount < clusters[j]->beatCount) {
            std::swap(clusters[j - 1], clusters[j]);
            --j;
        }
    }
}
