#pragma once
// One result of type T for each of the four possible ECG channels.
#include "analysis/result.h"

#include <array>
#include <memory>

// What every bundle answers whatever its member type, so that a reader finds
// a channel's member by one rule rather than a list of the types it knows.
class TChannelBundle : public TResult {
public:
    static constexpr int CHANNELS = 4;

    // Member of channel c (0 to 3).
    virtual TResult* member(int c) const = 0;

protected:
    TChannelBundle(void* context, const std::string& description)
        : TResult(context, description, KIND_CHANNEL_BUNDLE)
    {
    }
};

template <class T>
class TChannelResult : public TChannelBundle {
public:
    explicit TChannelResult(void* context = nullptr, const std::string& description = {})
        : TChannelBundle(context, description)
    {
        for (auto& c : channels)
            c = std::make_unique<T>(context, description);
    }

    // Result of channel c (0 to 3).
    T* channel(int c) const { return channels.at(static_cast<std::size_t>(c)).get(); }
    TResult* member(int c) const override { return channel(c); }

    std::array<std::unique_ptr<T>, CHANNELS> channels;
};

// The member of channel c of a bundle of any kind; null for a result that is
// not a bundle, and for a channel out of 0 to 3.
inline TResult* channelMember(TResult* r, int c)
{
    auto* bundle = dynamic_cast<TChannelBundle*>(r);
    return bundle && c >= 0 && c < TChannelBundle::CHANNELS ? bundle->member(c) : nullptr;
}
