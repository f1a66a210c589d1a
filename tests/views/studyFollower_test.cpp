#include "views/studyFollower.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using holter::TStudyFollower;

namespace {

struct Followers {
    THolterStudy study;
    std::vector<std::string> heard;

    std::unique_ptr<TStudyFollower> follow(const std::string& name)
    {
        return std::make_unique<TStudyFollower>(
            study, [this, name] { heard.push_back(name + ":changed"); },
            [this, name] { heard.push_back(name + ":results"); });
    }
};

} // namespace

TEST(StudyFollower, HearsTheStudyWhileItLivesAndNothingOnceGone)
{
    Followers f;
    auto a = f.follow("a");
    auto b = f.follow("b");
    auto c = f.follow("c");
    f.study.notifyStudyChanged();
    b.reset();
    f.study.notifyResultsUpdated();
    a.reset();
    c.reset();
    f.study.notifyStudyChanged();
    EXPECT_EQ(f.heard, (std::vector<std::string>{"a:changed", "b:changed", "c:changed", "a:results", "c:results"}));
}

TEST(StudyFollower, AnEmptyCallIsNoCall)
{
    THolterStudy study;
    int results = 0;
    TStudyFollower follower(study, {}, [&results] { ++results; });
    study.notifyStudyChanged();
    study.notifyResultsUpdated();
    EXPECT_EQ(results, 1);
}
