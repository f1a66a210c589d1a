#include "processing/beatClassificator.h"

#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/check.h"

#include <algorithm>
#include <cmath>

namespace {

// Candidates compared per class in the search for a like class.
constexpr int maxCandidates = 100;

struct ClassInfo {
    TBeatClass* cls;
    int beatCount;
    double meanRR;
    double deviation;
    double ratio;
    int polarity[TBeatClass::maxChannels];
    double width; // largest mean QRS width over the channels with a polarity
    std::vector<Vector> templates;
};

} // namespace

double maxCrossCorrelation(const Vector& a, const Vector& b)
{
    // The full convolution of reversed a with b, summed in the same order as
    // convolve() but one element of b at a time over contiguous runs, which
    // the compiler vectorises.
    const int la = a.size;
    const int lb = b.size;
    std::vector<double> reversedA(a.data, a.data + la);
    std::reverse(reversedA.begin(), reversedA.end());
    std::vector<double> sums(static_cast<size_t>(la + lb - 1), 0.0);
    const double* __restrict ra = reversedA.data();
    for (int j = 0; j < lb; ++j) {
        const double bj = b.data[j];
        double* __restrict out = sums.data() + j;
        for (int i = 0; i < la; ++i)
            out[i] += ra[i] * bj;
    }
    return *std::max_element(sums.begin(), sums.end());
}

TBeatClassificator::~TBeatClassificator()
{
    detach();
}

void TBeatClassificator::detach() noexcept
{
    if (detector != nullptr)
        detector->removeObserver(this);
    detector = nullptr;
}

void TBeatClassificator::qrsDetected(TQRSDetector*, TBeat& beat)
{
    classifyBeat(beat);
}

void TBeatClassificator::start(TBeatList* beatList, TSignal* processed, TQRSDetector* qrsDetector)
{
    detach();
    beats = beatList;
    signal = processed;
    detector = qrsDetector;
    if (detector != nullptr)
        detector->addObserver(this);
}

void TBeatClassificator::finish()
{
    HOLTER_CHECK(classification != nullptr, "beatClassificator");
    classification->save();
    detach();
    labelClasses();
}

void TBeatClassificator::setTypeDisabled(TBeatType typeCode, bool disabled)
{
    if (typeCode >= 0 && typeCode < typeCount)
        typeDisabled[typeCode] = disabled;
}

bool TBeatClassificator::isTypeDisabled(TBeatType typeCode) const
{
    return typeCode >= 0 && typeCode < typeCount && typeDisabled[typeCode];
}

void TBeatClassificator::addObserver(IBeatClassificatorObserver* observer)
{
    observers.push_back(observer);
}

void TBeatClassificator::removeObserver(IBeatClassificatorObserver* observer)
{
    std::erase(observers, observer);
}

void TBeatClassificator::notifyProgress(double percent)
{
    const std::vector<IBeatClassificatorObserver*> told = observers;
    for (IBeatClassificatorObserver* o : told)
        o->classificationProgress(this, percent);
}

void TBeatClassificator::labelClasses()
{
    HOLTER_CHECK(classification != nullptr && signal != nullptr, "beatClassificator");
    const int n = classification->getClassCount();
    if (n <= 0)
        return;
    const int channels = std::min(signal->channelCount, TBeatClass::maxChannels);

    // Every value the rules read, taken once per class.
    std::vector<ClassInfo> info;
    info.reserve(static_cast<size_t>(n));
    for (TBeatClass* c = classification->getFirstClass(); c != nullptr; c = classification->getNextClass()) {
        ClassInfo x{};
        x.cls = c;
        x.beatCount = c->getBeatCount();
        x.meanRR = c->getMeanRR();
        x.deviation = c->getMeanRRDeviation();
        x.ratio = x.meanRR > 0.0 ? (x.meanRR + x.deviation) / x.meanRR : 0.0;
        x.width = 0.0;
        for (int ch = 0; ch < channels; ++ch) {
            x.polarity[ch] = c->getPolarity(ch);
            if (x.polarity[ch] != 0)
                x.width = std::max(x.width, c->getMeanQRSWidth(ch));
            x.templates.push_back(c->getTemplate(ch));
        }
        info.push_back(std::move(x));
    }
    // Largest first; equal sizes stay in class-number order, so the labels
    // do not change from run to run.
    std::stable_sort(info.begin(), info.end(),
                     [](const ClassInfo& a, const ClassInfo& b) { return a.beatCount > b.beatCount; });
    const int count = static_cast<int>(info.size());

    int reference = 0;
    for (int p = 0; p < count; ++p) {
        const ClassInfo& x = info[static_cast<size_t>(p)];
        if (x.meanRR >= 0.5 && x.meanRR <= 1.5 && x.ratio > 0.95) {
            reference = p;
            break;
        }
    }
    const ClassInfo& ref = info[static_cast<size_t>(reference)];

    auto alike = [channels](const ClassInfo& a, const ClassInfo& b) {
        for (int ch = 0; ch < channels; ++ch)
            if (maxCrossCorrelation(a.templates[static_cast<size_t>(ch)], b.templates[static_cast<size_t>(ch)])
                < 0.95)
                return false;
        return true;
    };

    const bool allowN = !typeDisabled[typeN];
    const bool allowV = !typeDisabled[typeV];
    const bool allowS = !typeDisabled[typeS];

    for (int p = 0; p < count; ++p) {
        const ClassInfo& c = info[static_cast<size_t>(p)];
        if (p == reference) {
            c.cls->setType(typeN, nullptr);
            continue;
        }

        int match = -1;
        if (c.beatCount >= 2) {
            int compared = 0;
            for (int k = 0; k < p && compared < maxCandidates; ++k) {
                const ClassInfo& o = info[static_cast<size_t>(k)];
                if (o.cls->typeCode == typeU || std::abs(o.deviation - c.deviation) > 0.1)
                    continue;
                ++compared;
                if (alike(o, c)) {
                    match = k;
                    break;
                }
            }
        }

        // Deliberately above 0: a class like a smaller, already labelled one
        // takes its type, but one like the largest class (position 0) goes
        // through the rules below as if it matched nothing, so that its
        // prematurity and width still decide.
        int type;
        if (match > 0) {
            type = info[static_cast<size_t>(match)].cls->typeCode;
        } else {
            double corr = 0.0;
            for (int ch = 0; ch < channels; ++ch)
                if (c.polarity[ch] != 0 && ref.polarity[ch] != 0)
                    corr = std::max(corr, maxCrossCorrelation(ref.templates[static_cast<size_t>(ch)],
                                                              c.templates[static_cast<size_t>(ch)]));
            const bool similar = corr > 0.95;
            const bool dissimilar = corr > 0.0 && corr < 0.8;
            // A class whose beats have no earlier interval has no prematurity.
            const bool premature = c.meanRR > 0.0 && c.ratio < 0.85;
            const bool regular = c.meanRR < 3.0 && c.ratio > 0.95;
            const bool wide = c.width > 0.12;
            const bool narrow = c.width > 0.0 && c.width < 0.1;
            const bool multi = c.beatCount >= 2;

            if (regular && narrow && similar && allowN)
                type = typeN;
            else if (multi && premature && wide && dissimilar && allowV)
                type = typeV;
            else if (premature && narrow && similar && allowS)
                type = typeS;
            else if (regular && narrow && !dissimilar && allowN)
                type = typeN;
            else if (regular && !wide && similar && allowN)
                type = typeN;
            else if (multi && premature && wide && !similar && allowV)
                type = typeV;
            else if (multi && premature && !narrow && dissimilar && allowV)
                type = typeV;
            else if (regular && !wide && !dissimilar && allowN)
                type = typeN;
            else if (!premature && !wide && similar && allowN)
                type = typeN;
            else if (premature && similar && allowS)
                type = typeS;
            else if (multi && premature && dissimilar && allowV)
                type = typeV;
            else if (multi && premature && wide && allowV)
                type = typeV;
            else if (multi && wide && dissimilar && allowV)
                type = typeV;
            else if (multi && !premature && similar && allowN)
                type = typeN;
            else if (multi && regular && !wide && allowN)
                type = typeN;
            else
                type = typeU;
        }
        c.cls->setType(type, nullptr);
        if (p % 10 == 0)
            notifyProgress(p * 100.0 / count);
    }
}
