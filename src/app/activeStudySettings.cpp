#include "app/activeStudySettings.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"

#include <algorithm>

namespace holter {

double studyGain(const THolterStudy& study)
{
    return study.signal ? study.signal->maxValue : 0.0;
}

bool applyStudyGain(THolterStudy& study, THolterDatabase& database, double gain)
{
    if (!study.signal || gain == study.signal->maxValue)
        return false;
    const double low = study.signal->minValue, high = study.signal->maxValue;
    study.signal->setRange(-gain, gain);
    try {
        storeStudyEdit(study.id, StudyEdit::Gain, [&] { database.saveStudy(&study); });
    } catch (const holter::SaveNotUndoneError&) {
        throw;  // stored after all
    } catch (...) {
        // What the disk refused is not shown, nor stored by a later save.
        study.signal->setRange(low, high);
        throw;
    }
    return true;
}

int studyLeadCount(const THolterStudy& study)
{
    if (!study.signal)
        return 0;
    int count = 0;
    while (count < std::min(3, study.signal->channelCount) && study.signal->channels[count])
        ++count;
    return count;
}

LeadNames studyLeadNames(const THolterStudy& study)
{
    LeadNames names;
    for (int i = 0; i < studyLeadCount(study); ++i)
        names[i] = study.signal->channels[i]->getName();
    return names;
}

bool applyStudyLeads(THolterStudy& study, THolterDatabase& database, const LeadNames& names)
{
    const int count = studyLeadCount(study);
    bool differs = false;
    for (int i = 0; i < count; ++i)
        differs = differs || names[i] != study.signal->channels[i]->getName();
    if (!differs)
        return false;
    const LeadNames stored = studyLeadNames(study);
    for (int i = 0; i < count; ++i)
        study.signal->channels[i]->setName(names[i].c_str());
    try {
        storeStudyEdit(study.id, StudyEdit::LeadNames, [&] { database.saveStudy(&study); });
    } catch (const holter::SaveNotUndoneError&) {
        throw;  // stored after all
    } catch (...) {
        for (int i = 0; i < count; ++i)
            study.signal->channels[i]->setName(stored[i].c_str());
        throw;
    }
    return true;
}

} // namespace holter
