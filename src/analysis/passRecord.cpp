#include "analysis/passRecord.h"

#include "analysis/breakCarry.h"
#include "analysis/holterAnalysis.h"
#include "analysis/holterAnalyzer.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

constexpr double HOUR = THolterAnalysis::SECONDS_PER_HOUR;
// The beat measures the analyses read: fiducial, ST level, PR and QT.
constexpr int READ_KINDS[] = {0, 11, 15, 16};

std::vector<std::size_t> sizesOf(const TAnalysisFigures& p)
{
    std::vector<std::size_t> sizes;
    for (const TEventList* l : p.lists)
        sizes.push_back(l->events.size());
    for (const TTrend* t : p.plain)
        sizes.push_back(t->times.size());
    for (const std::vector<double>* v : p.own)
        sizes.push_back(v->size());
    return sizes;
}

// The group holding the last instant before `t`, or -1.
int groupBefore(const TGroupTrend& g, double t)
{
    return g.groupLength > 0.0 ? static_cast<int>(std::lround(t / g.groupLength)) - 1 : -1;
}

std::vector<double> edgesOf(const TAnalysisFigures& p, double t)
{
    std::vector<double> edges;
    for (const TGroupTrend* g : p.groups)
        edges.push_back(g->getValue(groupBefore(*g, t)));
    return edges;
}

std::vector<double> countedOf(const TAnalysisFigures& p)
{
    std::vector<double> out;
    for (const TValue* v : p.counted)
        out.push_back(v->value);
    return out;
}

TPassRecord::Mark markOf(const THolterAnalysis& a, double t)
{
    const TAnalysisFigures& p = a.figures();
    return {a.streamState(), a.atRest(), sizesOf(p), edgesOf(p, t), countedOf(p)};
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
}

std::uint64_t bitsOf(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// The beat's class type, looked up once per class over a whole scan.
class ClassTypes {
public:
    explicit ClassTypes(TBeatClassification* classification) : classification(classification) {}
    int of(int classId)
    {
        if (classId <= 0 || !classification)
            return -1;
        if (classId >= LIMIT)
            return lookUp(classId);
        const auto i = static_cast<std::size_t>(classId);
        if (types.size() <= i)
            types.resize(i + 1, UNKNOWN);
        if (types[i] == UNKNOWN)
            types[i] = lookUp(classId);
        return types[i];
    }

private:
    static constexpr int LIMIT = 1 << 16;
    static constexpr int UNKNOWN = -2;
    int lookUp(int classId) const
    {
        const TBeatClass* c = classification->getClass(classId);
        return c ? c->typeCode : -1;
    }
    TBeatClassification* classification;
    std::vector<int> types;
};

// The beat as the analyses see it: its type rather than its class number,
// since a class can change its type without its beats changing. The words
// go to four lanes mixed apart, so that they do not wait on each other.
std::uint64_t digest(const TBeat& b, int type)
{
    constexpr int USED = 4 + TBeat::globalKinds + TBeat::maxChannels * static_cast<int>(std::size(READ_KINDS));
    constexpr int WORDS = (USED + 3) / 4 * 4;
    std::uint64_t w[WORDS] = {};
    int n = 0;
    w[n++] = static_cast<std::uint64_t>(b.valid);
    w[n++] = static_cast<std::uint64_t>(type + 2);
    w[n++] = bitsOf(b.time);
    w[n++] = bitsOf(b.duration);
    for (int k = 0; k < TBeat::globalKinds; ++k)
        w[n++] = b.globalPresent[k] ? bitsOf(b.globalValues[k]) : 1;
    for (int c = 0; c < TBeat::maxChannels; ++c)
        for (int k : READ_KINDS)
            w[n++] = b.channelPresent[c][k] ? bitsOf(b.channelValues[c][k]) : 1;
    std::uint64_t l0 = 1, l1 = 2, l2 = 3, l3 = 4;
    for (int i = 0; i < WORDS; i += 4) {
        l0 = mix(l0, w[i]);
        l1 = mix(l1, w[i + 1]);
        l2 = mix(l2, w[i + 2]);
        l3 = mix(l3, w[i + 3]);
    }
    return mix(mix(mix(l0, l1), l2), l3);
}

bool sameAnalyses(const TPassRecord& r, const std::vector<THolterAnalysis*>& analyses,
                  TBeatClassification* classification)
{
    if (r.analyses != analyses || r.classification != classification || !classification
        || r.beats != classification->beats || r.beats->getCount() != static_cast<int>(r.digests.size()))
        return false;
    // A result entered past the declarations would not be taken up again.
    for (THolterAnalysis* a : analyses)
        if (a->passRecord.get() != &r || a->getHours() != r.hours || !a->canResume()
            || static_cast<std::size_t>(a->figures().declared) != a->results.size())
            return false;
    return r.marks.size() == static_cast<std::size_t>(r.hours) + 1;
}

bool allAtRest(const TPassRecord::Hour& hour)
{
    for (const TPassRecord::Mark& m : hour.marks)
        if (!m.atRest)
            return false;
    return true;
}

// One analysis run anew over the hours taken up, beside the one it updates.
struct Rerun {
    THolterAnalysis* analysis;
    std::unique_ptr<THolterAnalysis> fresh;
    std::vector<TPassRecord::Mark> marks; // at the hours passed on the way
};

// Whether every group `fresh` added to lies in [first, end) of the grid.
bool addsInside(const TGroupTrend& fresh, int first, int end)
{
    for (int g = 0; g < fresh.groupCount; ++g)
        if ((g < first || g >= end) && fresh.getValue(g) != 0.0)
            return false;
    return true;
}

bool wholeGroupsPerHour(const TGroupTrend& g)
{
    return g.groupLength > 0.0 && std::fmod(HOUR, g.groupLength) == 0.0;
}

// The beats whose digest changed since the record, as the pass reads them.
struct Changes {
    std::vector<std::pair<std::size_t, std::uint64_t>> digests; // index, new digest
    double first = 0.0; // a beat may lie before the recording start
    double last = 0.0;
    std::uint64_t writeMark = 0;
    std::vector<std::pair<int, int>> classTypes;
};

std::vector<std::pair<int, int>> classTypesOf(TBeatClassification& classification)
{
    std::vector<std::pair<int, int>> out;
    for (const TBeatClass* c = classification.getFirstClass(); c; c = classification.getNextClass())
        out.emplace_back(c->id, c->typeCode);
    return out;
}

// False when the beats are no longer those the record holds.
bool findChanges(const TPassRecord& record, TBeatClassification* classification, Changes& changes)
{
    TBeatList& beats = *record.beats;
    const int count = static_cast<int>(record.digests.size());
    changes.writeMark = beats.writeMark();
    changes.classTypes = classTypesOf(*classification);
    // A beat's digest follows its record, its class's type and, through a
    // whole RR, the valid beat before it: with the types as they were, only
    // the beats written since and those up to the first valid beat after
    // them can have changed.
    int first = 0;
    int last = count - 1;
    const bool all = changes.classTypes != record.classTypes || !beats.writtenSince(record.writeMark, first, last);
    if (all) {
        first = 0;
        last = count - 1;
    }
    if (first > last)
        return true;
    TBeat beat(0, nullptr);
    ClassTypes types(classification);
    int read = 0;
    for (bool more = all ? beats.getFirstBeat(beat) : beats.getBeat(first, beat); more;
         more = beats.getNextBeat(beat.index, beat)) {
        if (beat.index < 0 || beat.index >= count)
            return false;
        ++read;
        // As the pass reads it: a beat's whole RR follows the beat before it.
        beats.takeWholeRR(beat);
        const auto i = static_cast<std::size_t>(beat.index);
        const std::uint64_t now = digest(beat, types.of(beat.classId));
        if (now != record.digests[i]) {
            if (changes.digests.empty())
                changes.first = beat.time;
            changes.digests.emplace_back(i, now);
            changes.last = beat.time;
        }
        if (!all && beat.index > last && beat.valid && beat.classId >= 0)
            break;
    }
    return !all || read == count;
}

// New analyses standing where the pass stood at the start of hour `from`;
// empty when one of them cannot be made.
std::vector<Rerun> startReruns(const TPassRecord& record, const std::vector<THolterAnalysis*>& analyses,
                               TBeatClassification* classification, int from)
{
    std::vector<Rerun> reruns;
    for (std::size_t i = 0; i < analyses.size(); ++i) {
        THolterAnalysis* a = analyses[i];
        std::unique_ptr<THolterAnalysis> fresh = a->makeEmpty();
        if (!fresh)
            return {};
        fresh->setHours(record.hours);
        fresh->classification = classification;
        fresh->start();
        fresh->setStreamState(record.marks[static_cast<std::size_t>(from)].marks[i].state);
        reruns.push_back({a, std::move(fresh), {}});
    }
    return reruns;
}

// Runs the reruns from hour `from` until, past the last changed hour, every
// one stands where the pass stood at the start of an hour, with nothing
// open; returns that hour, or hours + 1 when that happens only at the end.
int rerunHours(const TPassRecord& record, std::vector<Rerun>& reruns, int from, int lastChangedHour,
               IHolterAnalyzerObserver* progress)
{
    const int hours = record.hours;
    TBeatList& beats = *record.beats;
    int next = from + 1; // the next hour start to reach
    auto reached = [&](int hour) {
        const double t = HOUR * hour;
        for (Rerun& r : reruns)
            r.marks.push_back(markOf(*r.fresh, t));
        if (hour <= lastChangedHour)
            return false;
        const TPassRecord::Hour& old = record.marks[static_cast<std::size_t>(hour)];
        for (std::size_t i = 0; i < reruns.size(); ++i)
            if (!reruns[i].fresh->atRest() || reruns[i].fresh->streamState() != old.marks[i].state)
                return false;
        return true;
    };
    int passed = 0;
    TBeat beat(0, nullptr);
    const int firstBeat = record.marks[static_cast<std::size_t>(from)].firstBeat;
    unsigned carried = holter::breaksCarriedTo(beats, firstBeat);
    for (bool more = beats.getBeat(firstBeat, beat); more; more = beats.getNextBeat(beat.index, beat)) {
        for (; next <= hours && beat.time >= HOUR * next; ++next)
            if (reached(next))
                return next;
        holter::carryBreak(beat, carried);
        if (!beat.valid)
            continue;
        beats.takeWholeRR(beat);
        for (Rerun& r : reruns)
            r.fresh->processBeat(beat);
        if (progress && ++passed % THolterAnalyzer::PROGRESS_STEP == 0)
            progress->analysisProgress(passed);
    }
    // The beats ran out: the hours left all start after the last beat.
    for (; next <= hours; ++next)
        if (reached(next))
            return next;
    return hours + 1;
}

// Whether what the reruns made over [from, to) can replace what the pass
// made there: nothing they produced lies outside those hours, and nothing
// from outside them lies inside.
bool rerunsFit(const TPassRecord& record, const std::vector<Rerun>& reruns, int from, int to)
{
    const bool toEnd = to > record.hours;
    for (std::size_t i = 0; i < reruns.size(); ++i) {
        const TAnalysisFigures& o = reruns[i].analysis->figures();
        const TAnalysisFigures& n = reruns[i].fresh->figures();
        if (o.groups.size() != n.groups.size() || o.lists.size() != n.lists.size() || o.plain.size() != n.plain.size()
            || o.own.size() != n.own.size() || o.counted.size() != n.counted.size() || !reruns[i].fresh->canResume())
            return false;
        const TPassRecord::Mark& atFrom = record.marks[static_cast<std::size_t>(from)].marks[i];
        for (std::size_t g = 0; g < o.groups.size(); ++g) {
            const TGroupTrend& og = *o.groups[g];
            const TGroupTrend& ng = *n.groups[g];
            if (!wholeGroupsPerHour(og) || og.groupCount != ng.groupCount || og.groupLength != ng.groupLength)
                return false;
            const int first = groupBefore(og, HOUR * from) + 1;
            const int end = toEnd ? og.groupCount : groupBefore(og, HOUR * to) + 1;
            if (!addsInside(ng, first, end) || og.getValue(first - 1) != atFrom.edges[g])
                return false;
            if (!toEnd && og.getValue(end - 1) != record.marks[static_cast<std::size_t>(to)].marks[i].edges[g])
                return false;
        }
    }
    return true;
}

// Replaces what the hours [from, to) produced by what the reruns made of
// them, then finishes each analysis again.
void spliceHours(const TPassRecord& record, const std::vector<Rerun>& reruns, int from, int to,
                 TBeatClassification* classification)
{
    const bool toEnd = to > record.hours;
    for (std::size_t i = 0; i < reruns.size(); ++i) {
        THolterAnalysis& a = *reruns[i].analysis;
        const TAnalysisFigures& o = a.figures();
        const TAnalysisFigures& n = reruns[i].fresh->figures();
        const TPassRecord::Mark& atFrom = record.marks[static_cast<std::size_t>(from)].marks[i];
        const std::vector<std::size_t> endSizes =
            toEnd ? sizesOf(o) : record.marks[static_cast<std::size_t>(to)].marks[i].sizes;
        const std::vector<double> endCounted =
            toEnd ? countedOf(o) : record.marks[static_cast<std::size_t>(to)].marks[i].counted;

        std::size_t s = 0;
        auto splice = [&](auto& old, const auto& made) {
            const auto b = static_cast<std::ptrdiff_t>(atFrom.sizes[s]);
            const auto e = static_cast<std::ptrdiff_t>(endSizes[s]);
            old.erase(old.begin() + b, old.begin() + e);
            old.insert(old.begin() + b, made.begin(), made.end());
        };
        for (std::size_t k = 0; k < o.lists.size(); ++k, ++s)
            splice(o.lists[k]->events, n.lists[k]->events);
        for (std::size_t k = 0; k < o.plain.size(); ++k, ++s) {
            std::size_t keep = s;
            splice(o.plain[k]->times, n.plain[k]->times);
            s = keep;
            splice(o.plain[k]->values, n.plain[k]->values);
        }
        for (std::size_t k = 0; k < o.own.size(); ++k, ++s)
            splice(*o.own[k], *n.own[k]);
        for (std::size_t g = 0; g < o.groups.size(); ++g) {
            const int first = groupBefore(*o.groups[g], HOUR * from) + 1;
            const int end = toEnd ? o.groups[g]->groupCount : groupBefore(*o.groups[g], HOUR * to) + 1;
            o.groups[g]->copyGroups(*n.groups[g], first, end);
        }
        for (std::size_t k = 0; k < o.counted.size(); ++k)
            o.counted[k]->value = o.counted[k]->value - (endCounted[k] - atFrom.counted[k]) + n.counted[k]->value;
        a.deriveFigures();
        a.classification = classification;
        // Taken up to the last beat, the analysis ends where the rerun did:
        // what finish closes at the end depends on it.
        if (toEnd)
            a.setStreamState(reruns[i].fresh->streamState());
        a.finish();
    }
}

// The record follows: the hours taken up from the reruns, the later ones
// shifted by what the hours gained or lost.
void followRecord(TPassRecord& record, const std::vector<Rerun>& reruns, int from, int to)
{
    const int hours = record.hours;
    for (std::size_t i = 0; i < reruns.size(); ++i) {
        const TPassRecord::Mark& atFrom = record.marks[static_cast<std::size_t>(from)].marks[i];
        const Rerun& r = reruns[i];
        for (std::size_t k = 0; k < r.marks.size(); ++k) {
            const int hour = from + 1 + static_cast<int>(k);
            if (hour >= to)
                break;
            TPassRecord::Mark m = r.marks[k];
            for (std::size_t s = 0; s < m.sizes.size(); ++s)
                m.sizes[s] += atFrom.sizes[s];
            for (std::size_t c = 0; c < m.counted.size(); ++c)
                m.counted[c] += atFrom.counted[c];
            record.marks[static_cast<std::size_t>(hour)].marks[i] = std::move(m);
        }
        if (to > hours)
            continue;
        // The rerun stopped at `to`: its last mark holds the hours' yield.
        const TPassRecord::Mark& last = r.marks.back();
        const TPassRecord::Mark before = record.marks[static_cast<std::size_t>(to)].marks[i];
        // The group before `to` is the hours' last.
        record.marks[static_cast<std::size_t>(to)].marks[i].edges = last.edges;
        for (int hour = to; hour <= hours; ++hour) {
            TPassRecord::Mark& m = record.marks[static_cast<std::size_t>(hour)].marks[i];
            for (std::size_t s = 0; s < m.sizes.size(); ++s)
                m.sizes[s] = m.sizes[s] - before.sizes[s] + atFrom.sizes[s] + last.sizes[s];
            for (std::size_t c = 0; c < m.counted.size(); ++c)
                m.counted[c] = m.counted[c] - before.counted[c] + atFrom.counted[c] + last.counted[c];
        }
    }
}

} // namespace

namespace holter {

void recordedPass(const std::vector<THolterAnalysis*>& analyses, TBeatClassification* classification,
                  IHolterAnalyzerObserver* progress)
{
    for (THolterAnalysis* a : analyses)
        a->passRecord.reset();
    auto record = std::make_shared<TPassRecord>();
    record->analyses = analyses;
    record->classification = classification;
    record->beats = classification ? classification->beats : nullptr;
    record->hours = analyses.empty() ? 0 : std::max(analyses.front()->getHours(), 0);
    for (THolterAnalysis* a : analyses)
        if (a->getHours() != record->hours)
            record->hours = -1;
    if (record->beats) {
        record->writeMark = record->beats->writeMark();
        record->classTypes = classTypesOf(*classification);
    }

    THolterAnalyzer analyzer;
    for (THolterAnalysis* a : analyses)
        analyzer.addAnalysis(a);
    if (progress)
        analyzer.addObserver(progress);
    const bool marking = record->hours >= 0;
    ClassTypes types(classification);
    auto markHour = [&](int beatIndex) {
        const double t = HOUR * static_cast<double>(record->marks.size());
        TPassRecord::Hour hour{beatIndex, {}};
        for (THolterAnalysis* a : analyses)
            hour.marks.push_back(markOf(*a, t));
        record->marks.push_back(std::move(hour));
    };
    analyzer.onBeat = [&](const TBeat& beat) {
        if (beat.index < 0)
            return;
        const auto i = static_cast<std::size_t>(beat.index);
        if (record->digests.size() <= i)
            record->digests.resize(i + 1);
        record->digests[i] = digest(beat, types.of(beat.classId));
        // Hour 0 starts with the first beat, even one before the recording
        // start (the trends count it in their first group), so that a pass
        // taken up from hour 0 passes it again.
        while (marking && record->marks.size() <= static_cast<std::size_t>(record->hours)
               && (record->marks.empty() || beat.time >= HOUR * static_cast<double>(record->marks.size())))
            markHour(beat.index);
    };
    // The hours after the last beat start where the beats end.
    analyzer.beforeFinish = [&] {
        while (marking && record->beats && record->marks.size() <= static_cast<std::size_t>(record->hours))
            markHour(record->beats->getCount());
    };
    analyzer.analyze(classification);
    if (!marking || !record->beats)
        return;
    for (THolterAnalysis* a : analyses)
        a->passRecord = record;
}

bool resumePass(const std::vector<THolterAnalysis*>& analyses, TBeatClassification* classification,
                IHolterAnalyzerObserver* progress)
{
    if (analyses.empty() || !analyses.front()->passRecord)
        return false;
    TPassRecord& record = *analyses.front()->passRecord;
    Changes changes;
    if (!sameAnalyses(record, analyses, classification) || !findChanges(record, classification, changes))
        return false;
    if (progress)
        progress->analysisStarted(classification->countBeats(""));
    if (!changes.digests.empty()) {
        // From the last hour at or before the first change where no analysis
        // had a run or episode open.
        const int hours = record.hours;
        int from = std::clamp(static_cast<int>(changes.first / HOUR), 0, hours);
        while (from > 0 && !allAtRest(record.marks[static_cast<std::size_t>(from)]))
            --from;
        std::vector<Rerun> reruns = startReruns(record, analyses, classification, from);
        if (reruns.size() != analyses.size())
            return false;
        const int lastChangedHour = std::clamp(static_cast<int>(changes.last / HOUR), 0, hours);
        const int to = rerunHours(record, reruns, from, lastChangedHour, progress);
        // What finish fills is rebuilt by finish; emptied, the results
        // compare with the record, taken before the pass finished. Should a
        // check fail, the caller's whole pass starts them all again.
        for (THolterAnalysis* a : analyses)
            a->resetFinished();
        if (!rerunsFit(record, reruns, from, to))
            return false;
        spliceHours(record, reruns, from, to, classification);
        followRecord(record, reruns, from, to);
        for (const auto& [i, d] : changes.digests)
            record.digests[i] = d;
    }
    record.writeMark = changes.writeMark;
    record.classTypes = std::move(changes.classTypes);
    if (progress)
        progress->analysisFinished();
    return true;
}

} // namespace holter
