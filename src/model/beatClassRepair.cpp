#include "model/beatClassRepair.h"

#include "model/beat.h"
#include "model/beatClassification.h"
#include "model/signal.h"

#include <algorithm>

namespace {

// The type of a class whose label is gone: none of the others.
constexpr TBeatType kUnlabelledType = typeU;

} // namespace

TBeatClassRepair::TBeatClassRepair(TBeatList& beats, TBeatClassification& classes, const Options& options)
    : beats_(beats), classes_(classes)
{
    const int channels = classes.signal->channelCount;
    TBeat beat;
    const int count = beats.getCount();
    for (int i = 0; i < count; ++i) {
        if (!beats.getBeat(i, beat))
            continue;
        // Below -1 the analyses already read a beat as deleted. A number no
        // class holds is a class the class file lost: it comes back from
        // the beats that name it, and no beat loses its class.
        int32_t id = beat.classId;
        if (id < -1)
            id = -1;
        else if (id > 0 && !classes.getClass(id))
            lost_.insert(id);
        if (id != beat.classId && options.writeBeats)
            strays_.emplace_back(i, id);
        members_[id].push_back(i);
        sums_[id].add(beat, channels);
    }
    strayBeats_ = static_cast<int>(strays_.size());

    std::vector<TBeatClass*> all = {classes.getDeletedBeatsClass(), classes.getUnclassifiedClass()};
    for (TBeatClass* cls = classes.getFirstClass(); cls; cls = classes.getNextClass())
        all.push_back(cls);
    static const std::vector<int> none;
    for (TBeatClass* cls : all) {
        const auto found = members_.find(cls->id);
        const std::vector<int>& expected = found == members_.end() ? none : found->second;
        std::vector<int> listed = cls->beatIndices;
        std::sort(listed.begin(), listed.end());
        if (listed != expected || options.recount.contains(cls->id))
            recount_.push_back(cls->id);
        else if (!cls->holdsMeasureSums(sums_[cls->id]))
            resum_.push_back(cls->id);
    }
    for (const int id : lost_)
        beatsUnlabelled_ += static_cast<int>(members_[id].size());
    recount_.insert(recount_.end(), lost_.begin(), lost_.end());
    for (const int id : recount_)
        if (const auto found = members_.find(id); found != members_.end())
            beatsRecounted_ += static_cast<int>(found->second.size());
}

TBeatClass* TBeatClassRepair::classOf(int id) const
{
    if (id == -1)
        return classes_.getDeletedBeatsClass();
    if (id == 0)
        return classes_.getUnclassifiedClass();
    return classes_.getClass(id);
}

void TBeatClassRepair::apply()
{
    for (const int id : lost_)
        classes_.createClass(id)->setType(kUnlabelledType, nullptr);
    for (const auto& [index, id] : strays_) {
        if (id < 0)
            beats_.markDeleted(index);
        else
            beats_.markUndeleted(index);
    }
    for (const int id : recount_) {
        const auto found = members_.find(id);
        if (found == members_.end() && id != 0 && id != -1)
            classes_.deleteClass(id);
        else if (TBeatClass* cls = classOf(id))
            cls->recount(found == members_.end() ? std::vector<int>() : found->second);
    }
    for (const int id : resum_)
        if (TBeatClass* cls = classOf(id))
            cls->setMeasureSums(sums_[id]);
}
