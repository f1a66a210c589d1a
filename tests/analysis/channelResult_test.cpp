// A channel's member is found by one rule whatever the bundle holds: the
// views and the report read through it, so a member type one of them did
// not list is no longer a blank.
#include "analysis/channelResult.h"
#include "analysis/trend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

template <class T>
std::function<void()> findsEachMember(const char* kind)
{
    return [kind] {
        TChannelResult<T> bundle;
        for (int c = 0; c < TChannelBundle::CHANNELS; ++c)
            EXPECT_EQ(channelMember(&bundle, c), bundle.channel(c)) << kind << " channel " << c;
        EXPECT_EQ(channelMember(&bundle, -1), nullptr) << kind;
        EXPECT_EQ(channelMember(&bundle, TChannelBundle::CHANNELS), nullptr) << kind;
    };
}

} // namespace

TEST(ChannelMember, EveryKindOfBundleAnswersItsChannelsAndNothingElse)
{
    const std::vector<std::function<void()>> kinds = {
        findsEachMember<TValue>("value"),
        findsEachMember<TEvent>("event"),
        findsEachMember<TEventList>("event list"),
        findsEachMember<TTrend>("trend"),
        findsEachMember<TCountGroupTrend>("count group"),
        findsEachMember<TSumGroupTrend>("sum group"),
        findsEachMember<TAvgGroupTrend>("average group"),
        findsEachMember<TMinGroupTrend>("minimum group"),
        findsEachMember<TMaxGroupTrend>("maximum group"),
        findsEachMember<TStDevGroupTrend>("deviation group"),
        findsEachMember<TMedianGroupTrend>("median group"),
    };
    for (const auto& check : kinds)
        check();
    // A result that is not a bundle has no members.
    TTrend single;
    EXPECT_EQ(channelMember(&single, 0), nullptr);
    EXPECT_EQ(channelMember(nullptr, 0), nullptr);
}
