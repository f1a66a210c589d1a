#pragma once
// How a figure stays right when the last pass is taken up again over the
// hours that hold edited beats (holter::resumePass). Every figure declares
// its kind as its analysis creates it, so that the pass resumes every one;
// the kind fits the figure's type or the code does not compile.
#include "analysis/channelResult.h"
#include "analysis/result.h"
#include "analysis/trend.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace figure {

// Added to beat by beat, in time order: a trend, a group trend or an event
// list. What the hours taken up add replaces what they added before.
struct Spliced {};
// A value counted beat by beat in whole numbers: the hours' new count
// replaces their old one.
struct Counted {};
// Computed by finish from the others: emptied, then finish runs again. A
// value array is emptied by a reset of its own (its length is the
// analysis's); every other type has one by its kind.
struct Finished {};
// Follows from the whole of other figures: its rule makes it again after
// the hours were taken up, before finish runs.
struct Derived {};

inline constexpr Spliced spliced{};
inline constexpr Counted counted{};
inline constexpr Finished finished{};
inline constexpr Derived derived{};

template <class T>
struct ChannelsOf {
    using type = T;
    static constexpr bool bundle = false;
};
template <class T>
struct ChannelsOf<TChannelResult<T>> {
    using type = T;
    static constexpr bool bundle = true;
};

template <class T>
using Single = typename ChannelsOf<T>::type;

template <class T>
concept Splicable = std::is_base_of_v<TTrend, Single<T>> || std::is_same_v<Single<T>, TEventList>;

template <class T>
concept Countable = std::is_same_v<T, TValue>;

template <class T>
concept EmptiedByKind = std::is_same_v<Single<T>, TValue> || std::is_same_v<Single<T>, TEvent>
                        || std::is_same_v<Single<T>, TEventList> || std::is_base_of_v<TTrend, Single<T>>;

// Empties a finished figure of one channel as its kind is emptied; a group
// trend keeps its grid.
template <class T>
void emptyByKind(T& r)
{
    if constexpr (std::is_same_v<T, TValue>)
        r.value = 0.0;
    else if constexpr (std::is_same_v<T, TEvent>)
        r.set(0.0, 0.0, 0.0);
    else if constexpr (std::is_same_v<T, TEventList>)
        r.events.clear();
    else
        r.reset();
}

// Calls f on the figure, or on each channel of a bundle.
template <class T, class F>
void forEachChannel(T& r, F&& f)
{
    if constexpr (ChannelsOf<T>::bundle) {
        for (int c = 0; c < T::CHANNELS; ++c)
            f(*r.channel(c));
    } else {
        f(r);
    }
}

} // namespace figure

// An analysis's figures as the resumed pass handles them, gathered from
// their declarations in declaration order.
struct TAnalysisFigures {
    std::vector<TEventList*> lists;
    std::vector<TTrend*> plain;
    std::vector<TGroupTrend*> groups;
    // Series of the analysis's own that grow beat by beat like the lists.
    std::vector<std::vector<double>*> own;
    std::vector<TValue*> counted;
    std::vector<std::function<void()>> resets; // of the finished figures
    std::vector<std::function<void()>> rules;  // of the derived figures
    int declared = 0;
};
