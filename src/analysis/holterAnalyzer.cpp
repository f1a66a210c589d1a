/*
 * Feeds beats to the registered analyses in one of two ways. Between start and finish it can
 * observe a QRS detector live. analyze instead reads a classification's beat list in order.
 * Observers hear the start, the progress every PROGRESS_STEP analysed beats, and the end.
 */
#include "analysis/holterAnalyzer.h"

#include "analysis/breakCarry.h"
#include "analysis/holterAnalysis.h"
#include "model/beat.h"
#include "model/beatClassification.h"
#include "platform/errors.h"

void THolterAnalyzer::addAnalysis(THolterAnalysis* analysis)
{
    analyses.push_back(analysis);
}

void THolterAnalyzer::addObserver(IHolterAnalyzerObserver* observer)
{
    observers.push_back(observer);
}

THolterAnalyzer::~THolterAnalyzer()
{
    detach();
}

void THolterAnalyzer::detach()
{
    // attached_ keeps the analyzer from removing itself twice, as when the destructor runs after
    // finishAnalyses.
    if (detector && attached_)
        detector->removeObserver(this);
    attached_ = false;
}

void THolterAnalyzer::startAnalyses(TBeatClassification* classification, TQRSDetector* detector)
{
    // A pass cut short may have left the analyzer on another detector.
    detach();
    this->detector = detector;
    if (detector) {
        detector->addObserver(this);
        attached_ = true;
    }
    for (THolterAnalysis* a : analyses) {
        a->classification = classification;
        a->start();
    }
}

void THolterAnalyzer::processBeat(const TBeat& beat)
{
    for (THolterAnalysis* a : analyses)
        a->processBeat(beat);
}

void THolterAnalyzer::qrsDetected(TQRSDetector*, TBeat& beat)
{
    processBeat(beat);
}

void THolterAnalyzer::finishAnalyses()
{
    detach();
    for (THolterAnalysis* a : analyses)
        a->finish();
}

void THolterAnalyzer::analyze(TBeatClassification* classification)
{
    const int total = classification ? classification->countBeats("") : 0;
    TBeatList* list = classification ? classification->beats : nullptr;
    TBeat beat(0, nullptr);
    int done = 0;

    startAnalyses(classification, nullptr);
    for (IHolterAnalyzerObserver* o : observers)
        o->analysisStarted(total);

    int read = 0;
    unsigned carried = NoBreak;
    // Stops on a null or empty list or when getNextBeat fails. read counts every beat returned,
    // deleted ones included.
    for (bool more = list && list->getFirstBeat(beat); more; more = list->getNextBeat(beat.index, beat)) {
        ++read;
        // A long interval is reported whole, not at the beats file's limit.
        list->takeWholeRR(beat);
        // Carrying comes before the validity check, so a deleted beat's break moves onto the next
        // valid beat the analyses see.
        holter::carryBreak(beat, carried);
        // onBeat sees every beat, deleted ones too, after its RR and break were adjusted.
        if (onBeat)
            onBeat(beat);
        if (!beat.valid)
            continue;
        processBeat(beat);
        if (++done % PROGRESS_STEP == 0) {
            for (IHolterAnalyzerObserver* o : observers)
                o->analysisProgress(done);
        }
    }

    // A list that stops answering before its last beat (its file cut or
    // unreadable) must not pass for a complete one.
    if (list && read < list->getCount())
        throw holter::FileError("error reading file");

    // Runs after the last beat, so it sees the figures as the beats left them, before finish adds
    // to them.
    if (beforeFinish)
        beforeFinish();
    finishAnalyses();
    for (IHolterAnalyzerObserver* o : observers)
        o->analysisFinished();
}
