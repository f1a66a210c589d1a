#pragma once
// What a view does when its study changes (beats or classes edited) and when
// the study's results are computed again, for as long as the follower lives:
// made, it is on the study's list; gone, it is off it. Whoever holds one lets
// it go before the study closes.
#include "model/holterStudy.h"

#include <functional>

namespace holter {

class TStudyFollower final : public IHolterStudyObserver {
public:
    // Either call may be empty.
    TStudyFollower(THolterStudy& study, std::function<void()> onChange, std::function<void()> onResults);
    ~TStudyFollower();
    TStudyFollower(const TStudyFollower&) = delete;
    TStudyFollower& operator=(const TStudyFollower&) = delete;

    void studyChanged(THolterStudy* study) override;
    void resultsUpdated(THolterStudy* study) override;

private:
    THolterStudy& study;
    const std::function<void()> onChange;
    const std::function<void()> onResults;
};

} // namespace holter
