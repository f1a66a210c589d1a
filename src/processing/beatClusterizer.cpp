#include "processing/beatClusterizer.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "platform/check.h"

TBeatClusterizer::TBeatClusterizer(TWaveletTransform* transform) : transform(transform) {}

TBeatClusterizer::~TBeatClusterizer()
{
    releaseGroup();
    readThroughClassification();
}

void TBeatClusterizer::readThroughReader(TBeatClass* cls)
{
    if (recordingReader && cls) {
        readingThroughReader.push_back(cls->id);
        cls->signal = recordingReader;
    }
}

void TBeatClusterizer::readThroughClassification() noexcept
{
    if (!classification)
        return;
    for (int id : readingThroughReader) {
        if (TBeatClass* cls = classification->getClass(id))
            cls->signal = classification->signal;
    }
    readingThroughReader.clear();
    if (specialClassesThroughReader) {
        classification->getUnclassifiedClass()->signal = classification->signal;
        classification->getDeletedBeatsClass()->signal = classification->signal;
        specialClassesThroughReader = false;
    }
}

void TBeatClusterizer::releaseGroup() noexcept
{
    if (group) {
        group->removeObserver(this);
        group.reset();
    }
}

void TBeatClusterizer::start(TBeatList* beatList, TSignal* processed, TQRSDetector* qrsDetector)
{
    releaseGroup();
    TBeatClassificator::start(beatList, processed, qrsDetector);
    group = std::make_unique<TBeatClusterGroup>(processed, transform, beatList);
    group->addObserver(this);
    group->setCorrelationThreshold(correlationThreshold);
    group->setRRTolerance(rrTolerance);
    group->setPreFiducial(preFiducial);
    group->setPostFiducial(postFiducial);
    if (recordingReader && classification) {
        for (TBeatClass* cls = classification->getFirstClass(); cls; cls = classification->getNextClass())
            readThroughReader(cls);
        classification->getUnclassifiedClass()->signal = recordingReader;
        classification->getDeletedBeatsClass()->signal = recordingReader;
        specialClassesThroughReader = true;
    }
}

void TBeatClusterizer::classifyBeat(TBeat& beat)
{
    HOLTER_CHECK(group && classification != nullptr, "beatClusterizer");
    const int id = group->addBeat(beat);
    TBeatClass* cls = classification->getClass(id);
    if (cls == nullptr) {
        cls = classification->createClass(id);
        readThroughReader(cls);
    }
    cls->addBeat(beat.index);
}

void TBeatClusterizer::finish()
{
    HOLTER_CHECK(classification != nullptr, "beatClusterizer");
    if (group) {
        for (int index : group->getOrphanBeats())
            classification->newClass()->addBeat(index);
        releaseGroup();
    }
    readThroughClassification();
    TBeatClassificator::finish();
}

void TBeatClusterizer::clustersMerged(int intoId, int fromId)
{
    // The stale pass runs inside the beat that may have just started the
    // surviving cluster, before classifyBeat gives that cluster its class.
    if (classification->getClass(intoId) == nullptr && classification->getClass(fromId) != nullptr)
        readThroughReader(classification->createClass(intoId));
    classification->mergeClasses(intoId, fromId);
}

void TBeatClusterizer::clusterRemoved(int id)
{
    if (TBeatClass* cls = classification->getClass(id)) {
        // The list the class wrote its number into.
        TBeatList* list = cls->beats;
        for (int index : cls->beatIndices) {
            TBeat beat;
            if (list->getBeat(index, beat) && beat.classId == id) {
                beat.classId = 0;
                list->updateBeat(beat);
            }
        }
    }
    classification->deleteClass(id);
}
