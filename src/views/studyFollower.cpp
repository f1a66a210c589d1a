#include "views/studyFollower.h"

namespace holter {

TStudyFollower::TStudyFollower(THolterStudy& study, std::function<void()> onChange, std::function<void()> onResults)
    : study(study), onChange(std::move(onChange)), onResults(std::move(onResults))
{
    study.addObserver(this);
}

TStudyFollower::~TStudyFollower()
{
    study.removeObserver(this);
}

void TStudyFollower::studyChanged(THolterStudy*)
{
    if (onChange)
        onChange();
}

void TStudyFollower::resultsUpdated(THolterStudy*)
{
    if (onResults)
        onResults();
}

} // namespace holter
