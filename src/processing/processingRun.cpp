#include "processing/processingRun.h"

#include "model/beatClassification.h"
#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileBeatList.h"
#include "model/rawFileSignal.h"
#include "model/holterReportData.h"
#include "model/studyData.h"
#include "model/studyReview.h"
#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "processing/beatCluster.h"
#include "processing/beatClusterizer.h"
#include "processing/beatListGate.h"
#include "processing/ecgWaveletTransform.h"
#include "processing/handedScale.h"
#include "processing/leadDetection.h"
#include "processing/resampledSignal.h"
#include "processing/signalGate.h"
#include "processing/waveletQRSDetector.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

// Reports the classificator's labelling progress to the run's observer.
class TBeatClassificatorAdapter : public IBeatClassificatorObserver {
public:
    explicit TBeatClassificatorAdapter(IProcessingRunObserver* observer) : observer(observer) {}
    void classificationProgress(TBeatClassificator*, double percent) override
    {
        if (observer)
            observer->progress(IProcessingRunObserver::Labelling, std::clamp(static_cast<int>(percent), 0, 100));
    }

private:
    IProcessingRunObserver* observer;
};

// Keeps the adapter registered only while labelling runs.
class ObserverRegistration {
public:
    ObserverRegistration(TBeatClassificator& classificator, IBeatClassificatorObserver* observer)
        : classificator(classificator), observer(observer)
    {
        classificator.addObserver(observer);
    }
    ~ObserverRegistration() { classificator.removeObserver(observer); }
    ObserverRegistration(const ObserverRegistration&) = delete;
    ObserverRegistration& operator=(const ObserverRegistration&) = delete;

private:
    TBeatClassificator& classificator;
    IBeatClassificatorObserver* observer;
};

} // namespace

TProcessingRun::Span TProcessingRun::defaultSpan(const THolterStudy& study)
{
    // "24 hs." processes a recording of more than 24 whole hours for 24
    // hours only: Enter must not leave its tail unanalysed.
    return study.getRecordingHours() > 24 ? Span48 : Span24;
}

TProcessingRun::TProcessingRun(THolterStudy* study) : study(study) {}

double TProcessingRun::spanEnd(Span span, double start, double end, double duration, int recordingHours)
{
    // Past the recording there is nothing to detect: the blocks there would
    // only hold the gauge back.
    if (end == 0.0 || end > duration)
        end = duration;
    if (span == Span24 && recordingHours > 24 && end - start > span24Limit)
        end = start + span24Limit;
    if (end - start > span48Limit)
        end = start + span48Limit;
    return end;
}

double TProcessingRun::leftOut(Span span, double start, double end, double duration, int recordingHours)
{
    const double from = std::clamp(start, 0.0, duration);
    const double to = std::clamp(spanEnd(span, from, end, duration, recordingHours), from, duration);
    return duration - (to - from);
}

int TProcessingRun::gauge(double currentTime) const
{
    if (endTime <= startTime)
        return 100;
    const double done = (currentTime - startTime) * 100.0 / (endTime - startTime);
    return static_cast<int>(std::clamp(done, 0.0, 100.0));
}

bool TProcessingRun::run(IProcessingRunObserver* observer)
{
    const holter::TThreadPriority::Member member(&threads);
    // The beat list's block made ahead runs in this run's priority group,
    // which goes with the run: it ends first.
    struct BlockAhead {
        TBeatList* beats;
        ~BlockAhead()
        {
            if (auto* raw = dynamic_cast<TRawFileBeatList*>(beats))
                raw->awaitBlockAhead();
        }
    } blockAhead{study->beats};
    TSignal* own = study->signal;
    // The beat list and the classification, held while the run touches them.
    auto beatsLock = [this] {
        return beatsGate ? std::unique_lock(beatsGate->mutex) : std::unique_lock<std::mutex>();
    };

    // A recording that cannot be read fails the run with its message, from
    // the first block read on.
    try {
        // Declared in the reverse order of their deletion: the lead threads
        // and the clusterizer go first, the recording's gate last.
        std::optional<TSignalGate> ownGate;
        TSignalGate& gate = recordingGate ? *recordingGate : ownGate.emplace(own);
        TGatedSignal recording(gate);
        std::unique_ptr<TSignal> resampled;
        TSignal* signal = signalAtRate(&recording, processingRate, resampled);
        // The detector keeps no beat past the span's end, so "24 hs." ends
        // at 24 hours even though the last block reaches beyond.
        endTime = spanEnd(span, startTime, endTime, own->getDuration(), study->getRecordingHours());
        auto transform = std::make_unique<TECGWaveletTransform<signed char>>(signal);
        auto detector = std::make_unique<TWaveletQRSDetector<signed char>>(transform.get());
        detector->beatList = study->beats;
        detector->start(signal, startTime, endTime, -1);

        // The lead threads filter the clustering's scale anyway: with them,
        // the merge takes their blocks rather than filter them again.
        std::unique_ptr<THandedScaleTransform> handed;
        if (parallelLeads)
            handed = std::make_unique<THandedScaleTransform>(*transform, TBeatCluster::segmentScale);
        auto clusterizer = std::make_unique<TBeatClusterizer>(handed ? static_cast<TWaveletTransform*>(handed.get())
                                                                     : transform.get());
        clusterizer->setTypeDisabled(typeV, disableV);
        clusterizer->setTypeDisabled(typeS, disableS);
        clusterizer->setTypeDisabled(typeF, disableF);
        clusterizer->classification = study->classification;
        clusterizer->recordingReader = &recording;
        {
            const auto lock = beatsLock();
            clusterizer->start(study->beats, signal, detector.get());
        }
        // Each lead's stages read the recording up to a few dozen blocks
        // ahead of the merge: a cache of a stretch per lead that long reads
        // each block of the file once.
        std::optional<TSignalGate::WiderCache> widerCache;
        if (parallelLeads)
            widerCache.emplace(gate, TSignal::defaultCacheLimit * (own->channelCount + 1));
        std::unique_ptr<TLeadDetection> leads;
        if (parallelLeads)
            leads = std::make_unique<TLeadDetection>(gate, processingRate, startTime, endTime, handed.get(),
                                                     TBeatCluster::segmentScale, &threads);

        if (observer)
            observer->stageStarted(IProcessingRunObserver::Detecting);
        std::vector<TQRSDetector::BeatData> marks[TQRSDetector::maxLeads];
        TLeadStillness::Part stillness[TQRSDetector::maxLeads];
        while (detector->getCurrentTime() < endTime && !cancelRequested) {
            if (leads) {
                leads->take(marks, stillness);
                const auto lock = beatsLock();
                detector->processBlockMarks(marks, stillness);
            } else {
                const auto lock = beatsLock();
                detector->processNextBlock();
            }
            if (observer)
                observer->progress(IProcessingRunObserver::Detecting, gauge(detector->getCurrentTime()));
        }
        leads.reset();
        widerCache.reset();
        // A cancelled run analysed only as far as it came.
        if (study->reportData)
            holter::recordProcessing(*study->reportData,
                                     {startTime, std::min(endTime, detector->getCurrentTime())});

        if (observer)
            observer->stageStarted(IProcessingRunObserver::Labelling);
        // The labelling takes the list a while: a reader sees none meanwhile
        // rather than wait.
        if (beatsGate)
            beatsGate->close();
        const auto lock = beatsLock();
        detector->finish();
        TBeatClassificatorAdapter adapter(observer);
        {
            ObserverRegistration registration(*clusterizer, &adapter);
            if (observer)
                observer->progress(IProcessingRunObserver::Labelling, 0);
            clusterizer->finish();
        }
        if (observer)
            observer->stageStarted(IProcessingRunObserver::Finishing);
        return !cancelRequested;
    } catch (const std::exception& e) {
        if (observer)
            observer->failed(holter::i18n::tr("Error durante el procesamiento: ") + holter::errorText(e));
    } catch (...) {
        if (observer)
            observer->failed(holter::i18n::tr("Error no especificado durante el procesamiento"));
    }
    return false;
}

void TProcessingRun::markProcessed(THolterDatabase& database, THolterStudy& study)
{
    // The labels are set after the classificator's own save; a study stored
    // as processed must not depend on a later close to have them on disk.
    // Classes that cannot be stored leave the study as it was: acquired.
    if (study.classification)
        study.classification->save();
    if (study.reportData)
        study.reportData->save();
    const int before = study.status;
    study.status = PROCESSED_STUDY;
    try {
        database.saveStudy(&study);
    } catch (const holter::SaveNotUndoneError&) {
        throw;  // stored processed after all
    } catch (...) {
        study.status = before;
        throw;
    }
}
