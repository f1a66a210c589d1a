#include "processing/qrsDetector.h"

#include "model/beat.h"
#include "model/signal.h"
#include "model/vector.h"

#include <algorithm>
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
    startTime = startTime_;
    endTime = endTime_ > startTime_ ? endTime_ : 0.0;
    lead = lead_;
}

void TQRSDetector::finish()
{
    if (signal)
        mergeLeads(true);
}

double TQRSDetector::getCurrentTime() const
{
    return signal->sampleToTime(currentBlock * signal->blockSize);
}

void TQRSDetector::processNextBlock()
{
    const int leads = std::min(signal->channelCount, maxLeads);
    const int n = signal->blockSize;
    const int offset = currentBlock * n;
    std::vector<BeatData> buffer(static_cast<std::size_t>(n));
    for (int i = 0; i < leads; ++i) {
        const int count = detectBlock(i, currentBlock, buffer.data());
        for (int m = 0; m < count; ++m) {
            BeatData mark = buffer[static_cast<std::size_t>(m)];
            mark.sample += offset;
            for (auto field : BeatData::pointFields) {
                if (isPresent(mark.*field))
                    mark.*field += offset;
                else
                    mark.*field = absent;
            }
            queues[i].push_back(mark);
        }
    }
    mergeLeads(false);
    ++currentBlock;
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

void TQRSDetector::mergeLeads(bool flush)
{
    const int window = static_cast<int>(signal->samplingRate * 0.1);
    for (;;) {
        bool pass = false;
        for (const auto& q : queues)
            pass = pass || (flush ? !q.empty() : q.size() >= 3);
        if (!pass)
            return;

        int earliest = -1;
        for (int i = 0; i < maxLeads; ++i) {
            if (!queues[i].empty()
                && (earliest < 0 || queues[i].front().sample < queues[earliest].front().sample))
                earliest = i;
        }
        const std::int32_t first = queues[earliest].front().sample;

        BeatData merged[maxLeads];
        bool takesPart[maxLeads] = {};
        std::vector<std::int32_t> samples;
        for (int i = 0; i < maxLeads; ++i) {
            if (queues[i].empty() || queues[i].front().sample - first > window)
                continue;
            takesPart[i] = true;
            merged[i] = queues[i].front();
            samples.push_back(merged[i].sample);
        }
        std::sort(samples.begin(), samples.end());
        const std::size_t c = samples.size();
        const std::int32_t position
            = c % 2 == 1 ? samples[c / 2] : static_cast<std::int32_t>((std::int64_t(samples[c / 2 - 1]) + samples[c / 2]) / 2);
        for (auto& m : merged)
            m.sample = position;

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

bool TQRSDetector::noiseTestPasses(const BeatData merged[4], double t)
{
    const int channels = std::min(signal->channelCount, maxLeads);
    const int rate = signal->samplingRate;
    const int first = static_cast<int>((t - 2.0) * rate);
    const int n = 3 * rate;
    TSignal* combined = getCombinedSignal();

    double w[maxLeads] = {};
    double total = 0.0;
    for (int i = 0; i < channels; ++i) {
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

void TQRSDetector::refineFiducials(BeatData merged[4], bool takesPart[4])
{
    if (beatList == nullptr)
        return;
    const int channels = std::min(signal->channelCount, maxLeads);
    auto tm = [this](std::int32_t p) { return signal->sampleToTime(p); };
    auto x = [this](int ch, std::int32_t p) { return signal->getSample(ch, p); };
    auto has = [](std::int32_t p) { return isPresent(p); };

    const double t = tm(merged[0].sample);
    if (t < startTime)
        return;
    if (endTime > 0.0 && t > endTime)
        return;

    TBeat previous(0, nullptr);
    const bool hasPrevious = beatList->getLastBeat(previous);
    const double prevTime = hasPrevious ? previous.getChannelValue(0, 0) : 0.0;
    if (t <= prevTime + 0.2)
        return;

    int delineatedLeads = 0;
    for (int i = 0; i < channels; ++i) {
        if (merged[i].qrsPolarity != 0)
            ++delineatedLeads;
    }
    if (channels > 1 && delineatedLeads <= channels / 2 && lead == -1 && !noiseTestPasses(merged, t))
        return;

    TBeat beat(beatCount, signal);
    std::vector<double> rrCandidates;
    Extremes ext;
    const int s002 = signal->timeToSample(0.02);
    const int s004 = signal->timeToSample(0.04);

    for (int i = 0; i < channels; ++i) {
        const BeatData& m = merged[i];
        beat.setChannelValue(i, 0, t);
        const std::int32_t wavePoints[5] = {m.pPeak, m.qPeak, m.rPeak, m.sPeak, m.tPeak};
        for (int k = 0; k < 5; ++k) {
            if (has(wavePoints[k]))
                beat.setChannelValue(i, k + 1, tm(wavePoints[k]));
        }
        beat.setChannelValue(i, 6, m.qrsPolarity);
        beat.setChannelValue(i, 7, m.pPolarity);
        beat.setChannelValue(i, 8, m.tPolarity);

        if (has(m.isoelectric) && has(m.stPoint))
            beat.setChannelValue(i, 11, x(i, m.stPoint) - x(i, m.isoelectric));
        if (has(m.stPoint)) {
            const int a = x(i, m.stPoint + s002);
            const int b = x(i, m.stPoint + s004);
            beat.setChannelValue(i, 12, a < b ? 1 : (a > b ? -1 : 0));
        }

        // QRS width
        if (has(m.qrsOnset) && has(m.qrsEnd))
            beat.setChannelValue(i, 13, tm(m.qrsEnd) - tm(m.qrsOnset));
        else if (has(m.qrsOnset)) {
            if (has(m.sPeak))
                beat.setChannelValue(i, 13, (tm(m.sPeak) + 0.02) - tm(m.qrsOnset));
            else if (has(m.rPeak))
                beat.setChannelValue(i, 13, (tm(m.rPeak) + 0.04) - tm(m.qrsOnset));
        } else if (has(m.qrsEnd)) {
            if (has(m.qPeak))
                beat.setChannelValue(i, 13, tm(m.qrsEnd) - (tm(m.qPeak) - 0.02));
            else if (has(m.rPeak))
                beat.setChannelValue(i, 13, tm(m.qrsEnd) - (tm(m.rPeak) - 0.04));
        }

        if (has(m.rPeak)) {
            const int reference = has(m.isoelectric) ? x(i, m.isoelectric) : 0;
            beat.setChannelValue(i, 14, std::trunc(std::fabs(double(x(i, m.rPeak) - reference))));
        }

        // PR interval
        if (has(m.pOnset) && has(m.qrsOnset))
            beat.setChannelValue(i, 15, tm(m.qrsOnset) - tm(m.pOnset));
        else if (has(m.pOnset) && has(m.qPeak))
            beat.setChannelValue(i, 15, (tm(m.qPeak) - 0.01) - tm(m.pOnset));
        else if (has(m.qrsOnset) && has(m.pPeak))
            beat.setChannelValue(i, 15, tm(m.qrsOnset) - (tm(m.pPeak) - 0.01));
        else if (has(m.pPeak) && has(m.qPeak))
            beat.setChannelValue(i, 15, (tm(m.qPeak) - 0.01) - (tm(m.pPeak) - 0.01));
        else if (has(m.pPeak) && has(m.rPeak))
            beat.setChannelValue(i, 15, (tm(m.rPeak) - 0.02) - (tm(m.pPeak) - 0.01));

        // QT interval
        if (has(m.tEnd) && has(m.qrsOnset))
            beat.setChannelValue(i, 16, tm(m.tEnd) - tm(m.qrsOnset));
        else if (has(m.tEnd)) {
            if (has(m.qPeak))
                beat.setChannelValue(i, 16, tm(m.tEnd) - (tm(m.qPeak) - 0.01));
            else if (has(m.rPeak))
                beat.setChannelValue(i, 16, tm(m.tEnd) - (tm(m.rPeak) - 0.02));
        } else if (has(m.qrsOnset) && has(m.tPeak))
            beat.setChannelValue(i, 16, (tm(m.tPeak) + 0.1) - tm(m.qrsOnset));
        else if (has(m.qPeak) && has(m.tPeak))
            beat.setChannelValue(i, 16, (tm(m.tPeak) + 0.1) - (tm(m.qPeak) - 0.01));
        else if (has(m.rPeak) && has(m.tPeak))
            beat.setChannelValue(i, 16, (tm(m.tPeak) + 0.1) - (tm(m.rPeak) - 0.02));

        // RR candidate of this lead
        if (hasPrevious) {
            double d;
            if (tm(m.rPeak) > 0.0 && previous.hasChannelValue(i, 3))
                d = tm(m.rPeak) - previous.getChannelValue(i, 3);
            else
                d = t - previous.getChannelValue(i, 0);
            if (d > 0.0)
                rrCandidates.insert(std::lower_bound(rrCandidates.begin(), rrCandidates.end(), d), d);
        }

        // QRS energy on the combined signal
        double energy = 0.0;
        if (takesPart[i]) {
            std::int32_t from = absent, to = absent;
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
            if (has(from) && has(to) && to - from > 0) {
                Vector v(to - from);
                getCombinedSignal()->getSamples(i, from, to - from, v.data);
                energy = v.sumOfSquares();
            }
        }
        beat.setChannelValue(i, 9, energy);
        beat.setChannelValue(i, 10, energyAveragers[i].add(energy));

        Extremes::lower(ext.minP, m.pPeak);
        Extremes::lower(ext.minQ, m.qPeak);
        Extremes::lower(ext.minR, m.rPeak);
        Extremes::lower(ext.minSample, m.sample);
        Extremes::raise(ext.maxSample, m.sample);
        Extremes::raise(ext.maxR, m.rPeak);
        Extremes::raise(ext.maxS, m.sPeak);
        Extremes::raise(ext.maxT, m.tPeak);
    }

    // Window of the beat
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
    if (hasPrevious && begin < previous.time)
        begin = previous.time;
    beat.time = begin;
    beat.duration = end - begin;

    const double rr = rrCandidates.empty() ? 0.0 : rrCandidates[rrCandidates.size() / 2];
    double meanRR;
    if (beatCount < 10 || beatCount - lastRRBeat > 3) {
        if (beatCount - lastRRBeat > 3)
            rrAverager.reset();
        meanRR = 0.0;
        if (rr > 0.0 && rr < 2.0) {
            meanRR = rrAverager.add(rr);
            lastRRBeat = beatCount;
        }
    } else {
        meanRR = rrAverager.average;
        if (meanRR == 0.0 || (rr > 0.0 && rr < 2.0 && rr > 0.7 * meanRR && rr < 1.4 * meanRR)) {
            meanRR = rrAverager.add(rr);
            lastRRBeat = beatCount;
        }
    }
    beat.setGlobalValue(0, rr);
    beat.setGlobalValue(1, meanRR);
    beat.setGlobalValue(2, meanRR > 0.0 ? 60.0 / meanRR : 0.0);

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
