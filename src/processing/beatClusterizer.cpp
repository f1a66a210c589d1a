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
    if (!cls || (!recordingReader && !sharedList))
        return;
    readingThroughReader.push_back(cls->id);
    if (recordingReader)
        cls->signal = recordingReader;
    if (sharedList)
        cls->beats = sharedList;
}

void TBeatClusterizer::readThroughClassification() noexcept
{
    if (!classification)
        return;
    for (int id : readingThroughReader) {
        if (TBeatClass* cls = classification->getClass(id)) {
            cls->signal = classification->signal;
            cls->beats = classification->beats;
        }
    }
    readingThroughReader.clear();
    if (specialClassesThroughReader) {
        for (TBeatClass* cls : {classification->getUnclassifiedClass(), classification->getDeletedBeatsClass()}) {
            cls->signal = classification->signal;
            cls->beats = classification->beats;
        }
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
    if ((recordingReader || sharedList) && classification) {
        for (TBeatClass* cls = classification->getFirstClass(); cls; cls = classification->getNextClass())
            readThroughReader(cls);
        for (TBeatClass* cls : {classification->getUnclassifiedClass(), classification->getDeletedBeatsClass()}) {
            if (recordingReader)
                cls->signal = recordingReader;
            if (sharedList)
                cls->beats = sharedList;
        }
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
