#include "processing/qrsDetector.h"

#include "model/beat.h"
#include "model/signal.h"
#include "model/vector.h"
#include "platform/check.h"

#include <algorithm>
#include <array>
#include <cmath>

std::int32_t TQRSDetector::BeatData::* const TQRSDetector::BeatData::pointFields[pointCount] = {
    &BeatData::pPeak,    &BeatData::qPeak,  &BeatData::rPeak,    &BeatData::sPeak, &BeatData::tPeak,
    &BeatData::isoelectric, &BeatData::stPoint, &BeatData::qrsOnset, &BeatData::qrsEnd,
    &BeatData::pOnset,   &BeatData::pEnd,   &BeatData::tOnset,   &BeatData::tEnd,
};

// ---------------------------------------------------------------- averager

TQRSDetector::TAverager::TAverager(int size_) : values(static_cast<std::size_t>(size_), 0.0), size(size_) {}

double TQRSDetector::TAverager::add(double value)
{
    double sum = 0.0;
    int count = 0;
    for (double v : values) {
        if (v > 0.0) {
            sum += v;
            ++count;
        }
    }
    values[static_cast<std::size_t>(position)] = value;
    if (++position >= size)
        position = 0;
    average = count > 0 ? sum / count : 0.0;
    return average;
}

void TQRSDetector::TAverager::reset()
{
    std::fill(values.begin(), values.end(), 0.0);
    position = 0;
    average = 0.0;
}

// ---------------------------------------------------------------- driver

TQRSDetector::TQRSDetector() = default;
TQRSDetector::~TQRSDetector() = default;

void TQRSDetector::start(TSignal* signal_, double startTime_, double endTime_, int lead_)
{
    signal = signal_;
    currentBlock = signal->timeToSample(startTime_) / signal->blockSize;
    beatCount = 0;
    recentRR.clear();
    const int leads = std::min(signal->channelCount, maxLeads);
    const int rate = signal->samplingRate;
    noSignal.start(leads, rate);
    faults.start(leads, rate);
    stillnessStart = std::int64_t{std::max(currentBlock - 1, 0)} * signal->blockSize;
    stillness.clear();
    for (int i = 0; i < leads; ++i)
        stillness.emplace_back(rate, signal->lsb, TNoSignalStretches::leastSamples(rate), stillnessStart);
    for (auto& marks : held)
        marks.clear();
    startTime = startTime_;
    endTime = endTime_ > startTime_ ? endTime_ : 0.0;
    lead = lead_;
}

void TQRSDetector::finish()
{
    if (!signal)
        return;
    queueHeld();
    mergeLeads(true);
}

void TQRSDetector::readCombined(int channel, int start, int count, double* out)
{
    getCombinedSignal()->getSamples(channel, start, count, out);
}

double TQRSDetector::getCurrentTime() const
{
    return signal->sampleToTime(currentBlock * signal->blockSize);
}

void TQRSDetector::processNextBlock()
{
    const int leads = std::min(signal->channelCount, maxLeads);
    std::vector<BeatData> marks[maxLeads];
    for (int i = 0; i < leads; ++i) {
        marks[i].resize(static_cast<std::size_t>(signal->blockSize));
        marks[i].resize(static_cast<std::size_t>(detectBlock(i, currentBlock, marks[i].data())));
    }
    processBlockMarks(marks);
}

void TQRSDetector::processBlockMarks(const std::vector<BeatData>* marks, const TLeadStillness::Part* parts)
{
    const int leads = std::min(signal->channelCount, maxLeads);
    const int offset = currentBlock * signal->blockSize;
    // The stillness a block ahead: a still stretch near a mark is known with
    // the mark, and so are the other leads' marks inside it.
    if (parts)
        takeStillness(parts);
    else
        readStillness(std::int64_t{offset} + 2 * std::int64_t{signal->blockSize});
    for (auto& now : incoming)
        now.clear();
    for (int i = 0; i < leads; ++i) {
        for (BeatData mark : marks[i]) {
            // The last block is partial: nothing is found past the recording.
            if (mark.sample + offset >= signal->getSampleCount())
                continue;
            mark.sample += offset;
            for (auto field : BeatData::pointFields) {
                if (isPresent(mark.*field))
                    mark.*field += offset;
                else
                    mark.*field = absent;
            }
            faults.noteMark(i, mark.sample);
            incoming[i].push_back(mark);
        }
    }
    queueHeld();
    mergeLeads(false);
    for (int i = 0; i < leads; ++i)
        std::swap(held[i], incoming[i]);
    // What the merge may still ask of: a few seconds before its oldest mark.
    std::int64_t oldest = offset;
    for (const auto& q : queues)
        if (!q.empty())
            oldest = std::min<std::int64_t>(oldest, q.front().sample);
    faults.forgetBefore(oldest - 2 * std::int64_t{signal->blockSize});
    ++currentBlock;
}

void TQRSDetector::readStillness(std::int64_t to)
{
    to = std::min<std::int64_t>(to, signal->getSampleCount());
    // Every lead is read as far as the others.
    if (stillness.empty() || stillness.front().end() >= to)
        return;
    const int n = signal->blockSize;
    std::vector<TLeadStillness::Part> parts(stillness.size());
    for (std::size_t c = 0; c < stillness.size(); ++c) {
        TLeadStillness& reader = stillness[c];
        while (reader.end() < to) {
            const int block = static_cast<int>(reader.end() / n);
            const std::int64_t blockStart = std::int64_t{block} * n;
            const int count = static_cast<int>(std::min<std::int64_t>(blockStart + n, to) - reader.end());
            const TSignal::BlockRef ref = signal->blockRef(static_cast<int>(c), block);
            HOLTER_CHECK(ref, "qrsDetector");
            reader.read(ref.as<signed char>() + (reader.end() - blockStart), count, parts[c]);
        }
    }
    takeStillness(parts.data());
}

void TQRSDetector::takeStillness(const TLeadStillness::Part* parts)
{
    noSignal.take(parts);
    faults.take(parts);
}

void TQRSDetector::queueHeld()
{
    const int leads = std::min(signal->channelCount, maxLeads);
    for (int i = 0; i < leads; ++i) {
        for (const BeatData& mark : held[i]) {
            // A lead that has failed takes no part in the merge: its marks
            // on the step or the hum would move or make beats.
            if (faults.failedNear(i, mark.sample, mark.sample)) {
                bool failed[maxLeads] = {};
                faults.failedLeads(mark.sample, mark.sample, failed);
                if (failed[i])
                    continue;
            }
            queues[i].push_back(mark);
        }
        held[i].clear();
    }
}

void TQRSDetector::measureQrsEnergies(int channel, int block, BeatData* marks, int count)
{
    const int offset = block * signal->blockSize;
    for (int k = 0; k < count; ++k) {
        BeatData at = marks[k];
        for (auto field : BeatData::pointFields) {
            if (isPresent(at.*field))
                at.*field += offset;
        }
        marks[k].qrsEnergy = qrsEnergy(channel, at);
    }
}

void TQRSDetector::addObserver(IQRSDetectorObserver* observer)
{
    observers.push_back(observer);
}

void TQRSDetector::removeObserver(IQRSDetectorObserver* observer)
{
    std::erase(observers, observer);
}

// ---------------------------------------------------------------- merging

namespace {

using LeadQueues = std::deque<TQRSDetector::BeatData>[TQRSDetector::maxLeads];

// The marks that merge into one beat, from each lead's mark from[i] on:
// those within `window` of the earliest; position is their median. False
// when no lead has a mark left.
bool gatherBeat(const LeadQueues& queues, const std::size_t (&from)[TQRSDetector::maxLeads], int window,
                TQRSDetector::BeatData (&marks)[TQRSDetector::maxLeads], bool (&takesPart)[TQRSDetector::maxLeads],
                std::int32_t& position)
{
    const TQRSDetector::BeatData* earliest = nullptr;
    for (int i = 0; i < TQRSDetector::maxLeads; ++i) {
        if (queues[i].size() > from[i] && (!earliest || queues[i][from[i]].sample < earliest->sample))
            earliest = &queues[i][from[i]];
    }
    if (!earliest)
        return false;
    const std::int32_t first = earliest->sample;
    std::vector<std::int32_t> samples;
    for (int i = 0; i < TQRSDetector::maxLeads; ++i) {
        takesPart[i] = queues[i].size() > from[i] && queues[i][from[i]].sample - first <= window;
        marks[i] = takesPart[i] ? queues[i][from[i]] : TQRSDetector::BeatData();
        if (takesPart[i])
            samples.push_back(marks[i].sample);
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t c = samples.size();
    position = c % 2 == 1 ? samples[c / 2]
                          : static_cast<std::int32_t>((std::int64_t(samples[c / 2 - 1]) + samples[c / 2]) / 2);
    return true;
}

// A lead's T end at or after the next beat's QRS onset, as the lead marks
// that merge into the next beat give it, belongs to no T wave of this beat:
// another lead saw that beat earlier or alone. The next beat is known as far
// as the queues hold it; marks that would make no beat (isBeat false: a
// noisy lead's lone mark on this beat's T wave, say) bound nothing, or a
// T end would be lost to a beat that never is.
template <class IsBeat>
void dropTEndsIntoNextBeat(const LeadQueues& queues, TQRSDetector::BeatData (&merged)[TQRSDetector::maxLeads],
                           const bool (&takesPart)[TQRSDetector::maxLeads], int window, IsBeat isBeat)
{
    std::size_t from[TQRSDetector::maxLeads];
    for (int i = 0; i < TQRSDetector::maxLeads; ++i)
        from[i] = takesPart[i] ? 1 : 0;
    TQRSDetector::BeatData next[TQRSDetector::maxLeads];
    bool inNext[TQRSDetector::maxLeads];
    std::int32_t position = 0;
    while (gatherBeat(queues, from, window, next, inNext, position)) {
        if (isBeat(next, position)) {
            std::int32_t onset = TQRSDetector::absent;
            for (int i = 0; i < TQRSDetector::maxLeads; ++i) {
                if (inNext[i] && TQRSDetector::isPresent(next[i].qrsOnset)
                    && (!TQRSDetector::isPresent(onset) || next[i].qrsOnset < onset))
                    onset = next[i].qrsOnset;
            }
            if (!TQRSDetector::isPresent(onset))
                return;
            for (auto& m : merged) {
                if (TQRSDetector::isPresent(m.tEnd) && m.tEnd >= onset)
                    m.tEnd = TQRSDetector::absent;
            }
            return;
        }
        for (int i = 0; i < TQRSDetector::maxLeads; ++i)
            from[i] += inNext[i] ? 1 : 0;
    }
}

// A low T wave of a few sample steps fades late on the scales, so its end
// reads a QT too long: where another lead's T wave stands clear of its noise
// and has an end, only the ends of such T waves are kept (low-T leads left
// out of the QT, as Murray, Langley and Di Bernardo 2001 did). Where none
// does, every lead keeps its end rather than the beat losing its only
// measurements; a lead left with its end on fewer than half of the beats
// shows no QT of its own (the QT analysis).
void dropTEndsOfLowTWaves(TQRSDetector::BeatData (&merged)[TQRSDetector::maxLeads],
                          const bool (&takesPart)[TQRSDetector::maxLeads])
{
    bool anyClear = false;
    for (int i = 0; i < TQRSDetector::maxLeads; ++i)
        anyClear = anyClear || (takesPart[i] && merged[i].tSignificant && TQRSDetector::isPresent(merged[i].tEnd));
    if (!anyClear)
        return;
    for (int i = 0; i < TQRSDetector::maxLeads; ++i) {
        if (takesPart[i] && !merged[i].tSignificant)
            merged[i].tEnd = TQRSDetector::absent;
    }
}

} // namespace

void TQRSDetector::mergeLeads(bool flush)
{
    const int window = static_cast<int>(signal->samplingRate * 0.1);
    for (;;) {
        bool pass = false;
        for (const auto& q : queues)
            pass = pass || (flush ? !q.empty() : q.size() >= 3);
        if (!pass)
            return;

        BeatData merged[maxLeads];
        bool takesPart[maxLeads] = {};
        const std::size_t front[maxLeads] = {};
        std::int32_t position = 0;
        gatherBeat(queues, front, window, merged, takesPart, position);
        for (auto& m : merged)
            m.sample = position;
        // The next marks bound this beat's T ends only where they would make
        // a beat, by the tests refineFiducials puts a merged mark to.
        dropTEndsIntoNextBeat(queues, merged, takesPart, window, [&](const BeatData (&next)[maxLeads], std::int32_t at) {
            const double t = signal->sampleToTime(at);
            return t > signal->sampleToTime(position) + 0.2 && enoughLeadsDelineated(next, t);
        });
        dropTEndsOfLowTWaves(merged, takesPart);

        refineFiducials(merged, takesPart);

        for (int i = 0; i < maxLeads; ++i) {
            if (takesPart[i])
                queues[i].pop_front();
        }
    }
}

// ---------------------------------------------------------------- measuring

namespace {

struct Extremes {
    std::int32_t minP = TQRSDetector::absent, minQ = TQRSDetector::absent, minR = TQRSDetector::absent,
                 minSample = TQRSDetector::absent;
    std::int32_t maxSample = TQRSDetector::absent, maxR = TQRSDetector::absent, maxS = TQRSDetector::absent,
                 maxT = TQRSDetector::absent;

    static void lower(std::int32_t& kept, std::int32_t v)
    {
        if (TQRSDetector::isPresent(v) && (!TQRSDetector::isPresent(kept) || v < kept))
            kept = v;
    }
    static void raise(std::int32_t& kept, std::int32_t v)
    {
        if (TQRSDetector::isPresent(v) && (!TQRSDetector::isPresent(kept) || v > kept))
            kept = v;
    }
    // Widens the extremes by one lead's mark.
    void take(const TQRSDetector::BeatData& m)
    {
        lower(minP, m.pPeak);
        lower(minQ, m.qPeak);
        lower(minR, m.rPeak);
        lower(minSample, m.sample);
        raise(maxSample, m.sample);
        raise(maxR, m.rPeak);
        raise(maxS, m.sPeak);
        raise(maxT, m.tPeak);
    }
};

// Energy of the mean-free samples: the norm of a 3-second stretch of one lead.
double centredNorm(TSignal* s, int channel, int first, int count)
{
    Vector v(count);
    s->getSamples(channel, first, count, v.data);
    v.subtractValue(v.mean());
    return std::sqrt(v.sumOfSquares());
}

} // namespace

bool TQRSDetector::noiseTestPasses(const BeatData merged[4], double t, const bool (&failed)[maxLeads])
{
    const int channels = std::min(signal->channelCount, maxLeads);
    const int rate = signal->samplingRate;
    const int first = static_cast<int>((t - 2.0) * rate);
    const int n = 3 * rate;
    TSignal* combined = getCombinedSignal();

    double w[maxLeads] = {};
    double total = 0.0;
    for (int i = 0; i < channels; ++i) {
        // A failed lead's step or hum would take the weight from the leads
        // that carry the beat.
        if (failed[i])
            continue;
        const double a = centredNorm(signal, i, first, n);
        const double b = centredNorm(combined, i, first, n);
        w[i] = a > 0.0 ? b * b / a : 0.0;
        total += w[i];
    }
    double delineated = 0.0;
    for (int i = 0; i < channels; ++i) {
        const double share = total > 0.0 ? w[i] / total : 0.0;
        if (merged[i].qrsPolarity != 0)
            delineated += share;
    }
    return delineated >= 0.45;
}

namespace {

using BeatData = TQRSDetector::BeatData;

bool has(std::int32_t p)
{
    return TQRSDetector::isPresent(p);
}

// The points of one lead's mark read as times and sample values. The
// samples around the mark are read as one stretch: a sample read alone
// costs a block lookup, and a beat's measures read a few dozen.
class LeadReader {
public:
    LeadReader(TSignal& signal, int channel) : signal(signal), channel(channel) {}
    double tm(std::int32_t p) const { return signal.sampleToTime(p); }
    // As getSample: raw samples are whole, so their doubles truncate back.
    int x(std::int32_t p) const
    {
        if (!loaded || p < first || p - first >= span) {
            first = p - span / 2;
            signal.getSamples(channel, first, span, values.data());
            loaded = true;
        }
        return static_cast<int>(values[static_cast<std::size_t>(p - first)]);
    }

    TSignal& signal;
    const int channel;

private:
    static constexpr int span = 256;
    // Read only once loaded: not cleared for every lead of every beat.
    mutable std::array<double, span> values;
    mutable std::int32_t first = 0;
    mutable bool loaded = false;
};

// The wave peaks as times, then the three polarities.
void setWavePoints(TBeat& beat, const LeadReader& r, const BeatData& m)
{
    const std::int32_t wavePoints[5] = {m.pPeak, m.qPeak, m.rPeak, m.sPeak, m.tPeak};
    for (int k = 0; k < 5; ++k) {
        if (has(wavePoints[k]))
            beat.setChannelValue(r.channel, kWaveMeasures[k], r.tm(wavePoints[k]));
    }
    beat.setChannelValue(r.channel, TChannelMeasure::QrsPolarity, m.qrsPolarity);
    beat.setChannelValue(r.channel, TChannelMeasure::PPolarity, m.pPolarity);
    beat.setChannelValue(r.channel, TChannelMeasure::TPolarity, m.tPolarity);
}

// The baseline under a beat: the mean of the flattest 20 ms of the 60 ms
// before the QRS onset (the PR segment), the nearest to the QRS of equals.
// A single isoelectric sample may sit on the P wave or the QRS upstroke.
double prSegmentLevel(const LeadReader& r, std::int32_t qrsOnset, int s002, int s006)
{
    s002 = std::max(s002, 1);
    double best = 0.0;
    int flattest = -1;
    for (std::int32_t end = qrsOnset; end - s002 >= qrsOnset - s006; --end) {
        int low = r.x(end - 1), high = low, sum = 0;
        for (std::int32_t p = end - s002; p < end; ++p) {
            const int v = r.x(p);
            low = std::min(low, v);
            high = std::max(high, v);
            sum += v;
        }
        if (flattest < 0 || high - low < flattest) {
            flattest = high - low;
            best = double(sum) / s002;
        }
    }
    return best;
}

// StLevel and StSlope: the ST level at the ST point over the PR segment, in
// whole sample steps, and the slope sign 20 to 40 ms after the ST point.
void setStMeasures(TBeat& beat, const LeadReader& r, const BeatData& m, int s002, int s004)
{
    if (has(m.qrsOnset) && has(m.stPoint)) {
        const double baseline = prSegmentLevel(r, m.qrsOnset, s002, r.signal.timeToSample(0.06));
        beat.setChannelValue(r.channel, TChannelMeasure::StLevel, std::round(r.x(m.stPoint) - baseline));
    }
    if (has(m.stPoint)) {
        const int a = r.x(m.stPoint + s002);
        const int b = r.x(m.stPoint + s004);
        beat.setChannelValue(r.channel, TChannelMeasure::StSlope, a < b ? 1 : (a > b ? -1 : 0));
    }
}

// QrsWidth: onset to end, a missing bound guessed from the nearest peak.
void setQrsWidth(TBeat& beat, const LeadReader& r, const BeatData& m)
{
    if (has(m.qrsOnset) && has(m.qrsEnd))
        beat.setChannelValue(r.channel, TChannelMeasure::QrsWidth, r.tm(m.qrsEnd) - r.tm(m.qrsOnset));
    else if (has(m.qrsOnset)) {
        if (has(m.sPeak))
            beat.setChannelValue(r.channel, TChannelMeasure::QrsWidth, (r.tm(m.sPeak) + 0.02) - r.tm(m.qrsOnset));
        else if (has(m.rPeak))
            beat.setChannelValue(r.channel, TChannelMeasure::QrsWidth, (r.tm(m.rPeak) + 0.04) - r.tm(m.qrsOnset));
    } else if (has(m.qrsEnd)) {
        if (has(m.qPeak))
            beat.setChannelValue(r.channel, TChannelMeasure::QrsWidth, r.tm(m.qrsEnd) - (r.tm(m.qPeak) - 0.02));
        else if (has(m.rPeak))
            beat.setChannelValue(r.channel, TChannelMeasure::QrsWidth, r.tm(m.qrsEnd) - (r.tm(m.rPeak) - 0.04));
    }
}

// QrsAmplitude: the R amplitude over the isoelectric level (over 0 without one).
void setRAmplitude(TBeat& beat, const LeadReader& r, const BeatData& m)
{
    if (!has(m.rPeak))
        return;
    const int reference = has(m.isoelectric) ? r.x(m.isoelectric) : 0;
    beat.setChannelValue(r.channel, TChannelMeasure::QrsAmplitude, std::trunc(std::fabs(double(r.x(m.rPeak) - reference))));
}

// PR: P onset to QRS onset, either bound guessed from its peak.
void setPrInterval(TBeat& beat, const LeadReader& r, const BeatData& m)
{
    if (has(m.pOnset) && has(m.qrsOnset))
        beat.setChannelValue(r.channel, TChannelMeasure::PR, r.tm(m.qrsOnset) - r.tm(m.pOnset));
    else if (has(m.pOnset) && has(m.qPeak))
        beat.setChannelValue(r.channel, TChannelMeasure::PR, (r.tm(m.qPeak) - 0.01) - r.tm(m.pOnset));
    else if (has(m.qrsOnset) && has(m.pPeak))
        beat.setChannelValue(r.channel, TChannelMeasure::PR, r.tm(m.qrsOnset) - (r.tm(m.pPeak) - 0.01));
    else if (has(m.pPeak) && has(m.qPeak))
        beat.setChannelValue(r.channel, TChannelMeasure::PR, (r.tm(m.qPeak) - 0.01) - (r.tm(m.pPeak) - 0.01));
    else if (has(m.pPeak) && has(m.rPeak))
        beat.setChannelValue(r.channel, TChannelMeasure::PR, (r.tm(m.rPeak) - 0.02) - (r.tm(m.pPeak) - 0.01));
}

// QT: QRS onset to T end, the onset guessed from its peak. Without a
// measured T end there is no QT: a T end guessed from its peak would enter
// the QT trends as a reading.
void setQtInterval(TBeat& beat, const LeadReader& r, const BeatData& m)
{
    if (!has(m.tEnd))
        return;
    if (has(m.qrsOnset))
        beat.setChannelValue(r.channel, TChannelMeasure::QT, r.tm(m.tEnd) - r.tm(m.qrsOnset));
    else if (has(m.qPeak))
        beat.setChannelValue(r.channel, TChannelMeasure::QT, r.tm(m.tEnd) - (r.tm(m.qPeak) - 0.01));
    else if (has(m.rPeak))
        beat.setChannelValue(r.channel, TChannelMeasure::QT, r.tm(m.tEnd) - (r.tm(m.rPeak) - 0.02));
}

// The QRS span of one lead, a missing bound guessed from the nearest peak;
// false when it has no positive length.
bool qrsSpan(const BeatData& m, int s002, int s004, std::int32_t& from, std::int32_t& to)
{
    from = TQRSDetector::absent;
    to = TQRSDetector::absent;
    if (has(m.qrsOnset) && has(m.qrsEnd)) {
        from = m.qrsOnset;
        to = m.qrsEnd;
    } else if (has(m.qrsOnset)) {
        from = m.qrsOnset;
        if (has(m.sPeak))
            to = m.sPeak + s002;
        else if (has(m.rPeak))
            to = m.rPeak + s004;
    } else if (has(m.qrsEnd)) {
        to = m.qrsEnd;
        if (has(m.qPeak))
            from = m.qPeak - s002;
        else if (has(m.rPeak))
            from = m.rPeak - s004;
    }
    return has(from) && has(to) && to - from > 0;
}

// The beat's window: from before its earliest wave to after its latest,
// never starting before its predecessor.
void setBeatWindow(TBeat& beat, TSignal& signal, const Extremes& ext, const TBeat* previous)
{
    auto tm = [&signal](std::int32_t p) { return signal.sampleToTime(p); };
    double begin;
    if (has(ext.minP))
        begin = tm(ext.minP) - 0.05;
    else if (has(ext.minQ))
        begin = tm(ext.minQ) - 0.1;
    else if (has(ext.minR))
        begin = tm(ext.minR) - 0.15;
    else
        begin = tm(ext.minSample) - 0.2;
    double end;
    if (has(ext.maxT))
        end = tm(ext.maxT) + 0.1;
    else if (has(ext.maxS))
        end = tm(ext.maxS) + 0.15;
    else if (has(ext.maxR))
        end = tm(ext.maxR) + 0.2;
    else
        end = tm(ext.maxSample) + 0.25;
    // The list's time searches need ascending times: a close beat whose
    // window reaches back past its predecessor's start starts with it.
    if (previous && begin < previous->time)
        begin = previous->time;
    beat.time = begin;
    beat.duration = end - begin;
}

} // namespace

bool TQRSDetector::enoughLeadsDelineated(const BeatData merged[4], double t)
{
    const int channels = std::min(signal->channelCount, maxLeads);
    int delineatedLeads = 0;
    for (int i = 0; i < channels; ++i) {
        if (merged[i].qrsPolarity != 0)
            ++delineatedLeads;
    }
    if (!(channels > 1 && delineatedLeads <= channels / 2 && lead == -1))
        return true;
    // Failed leads take no weight in the noise test: over its window, and,
    // where they hum, over the whole of the blocks it touches, since a
    // lead's detection thresholds are its block's and hum raises them
    // before it starts, too (a flat lead lowers them).
    bool failed[maxLeads] = {};
    bool humming[maxLeads] = {};
    const int first = static_cast<int>((t - 2.0) * signal->samplingRate);
    const int last = first + 3 * signal->samplingRate - 1;
    const int block = signal->blockSize;
    faults.failedLeads(first, last, failed);
    faults.failedLeads(std::max(first, 0) / block * block, (std::max(last, 0) / block + 1) * block - 1, humming, true);
    // A lead that found this beat all the same (away from its fault) weighs
    // as always: its fault elsewhere in the block is no reason to drop it.
    for (int i = 0; i < channels; ++i)
        failed[i] = (failed[i] || humming[i]) && merged[i].qrsPolarity == 0;
    return noiseTestPasses(merged, t, failed);
}

double TQRSDetector::qrsEnergy(int channel, const BeatData& m)
{
    std::int32_t from, to;
    if (!qrsSpan(m, signal->timeToSample(0.02), signal->timeToSample(0.04), from, to))
        return 0.0;
    Vector v(to - from);
    readCombined(channel, from, to - from, v.data);
    return v.sumOfSquares();
}

void TQRSDetector::appendBeat(TBeat& beat)
{
    // Observers file the beat by its place in the list, which is beatCount
    // only when the list was empty at start.
    beat.index = beatList->addBeat(beat);
    ++beatCount;
    // A copy, so an observer may detach itself (or another) while being told.
    const std::vector<IQRSDetectorObserver*> current = observers;
    for (IQRSDetectorObserver* observer : current) {
        if (std::find(observers.begin(), observers.end(), observer) != observers.end())
            observer->qrsDetected(this, beat);
    }
}

void TQRSDetector::refineFiducials(BeatData merged[4], bool takesPart[4])
{
    if (beatList == nullptr)
        return;
    const int channels = std::min(signal->channelCount, maxLeads);

    const double t = signal->sampleToTime(merged[0].sample);
    if (t < startTime)
        return;
    if (endTime > 0.0 && t > endTime)
        return;

    TBeat previous(0, nullptr);
    const bool hasPrevious = beatList->getLastBeat(previous);
    const double prevTime = hasPrevious ? previous.getChannelValue(0, TChannelMeasure::Fiducial) : 0.0;
    if (t <= prevTime + 0.2)
        return;
    if (!enoughLeadsDelineated(merged, t))
        return;

    TBeat beat(beatCount, signal);
    Extremes ext;
    const int s002 = signal->timeToSample(0.02);
    const int s004 = signal->timeToSample(0.04);

    for (int i = 0; i < channels; ++i) {
        const BeatData& m = merged[i];
        const LeadReader r(*signal, i);
        beat.setChannelValue(i, TChannelMeasure::Fiducial, t);
        setWavePoints(beat, r, m);
        setStMeasures(beat, r, m, s002, s004);
        setQrsWidth(beat, r, m);
        setRAmplitude(beat, r, m);
        setPrInterval(beat, r, m);
        setQtInterval(beat, r, m);

        const double energy = !takesPart[i] ? 0.0 : (m.qrsEnergy >= 0.0 ? m.qrsEnergy : qrsEnergy(i, m));
        beat.setChannelValue(i, TChannelMeasure::QrsEnergy, energy);
        beat.setChannelValue(i, TChannelMeasure::MeanQrsEnergy, energyAveragers[i].add(energy));
        ext.take(m);
    }
    setBeatWindow(beat, *signal, ext, hasPrevious ? &previous : nullptr);

    // No interval is refused, so the means follow a bigeminy or an irregular
    // rhythm as it comes; but none runs across a stretch without signal, and
    // the means start afresh after one, as after the recording's start.
    // The first beat too, after a stretch at the start of what was read.
    const bool afterNoSignal = noSignal.liesBetween(
        hasPrevious ? std::int64_t{signal->timeToSample(prevTime)} : stillnessStart - 1, merged[0].sample);
    if (afterNoSignal) {
        beat.breakBefore = NoSignalBreak;
        recentRR.clear();
    }
    const double rr = hasPrevious && !afterNoSignal ? TRunningRR::interval(previous, beat, channels) : 0.0;
    beat.setGlobalValue(TGlobalMeasure::RR, rr);
    beat.setGlobalValue(TGlobalMeasure::MeanRR, recentRR.meanRR());
    beat.setGlobalValue(TGlobalMeasure::HeartRate, recentRR.heartRate());
    recentRR.add(rr);
    appendBeat(beat);
}
