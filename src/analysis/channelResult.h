#pragma once
// One result of type T for each of the four possible ECG channels.
#include "analysis/result.h"

#include <array>
#include <memory>

template <class T>
class TChannelResult : public TResult {
public:
    static constexpr int CHANNELS = 4;

    explicit TChannelResult(void* context = nullptr, const std::string& description = {})
        : TResult(context, description, KIND_CHANNEL_BUNDLE)
    {
        for (auto& c : channels)
            c = std::make_unique<T>(context, description);
    }

    // Result of channel c (0 to 3).
    T* channel(int c) const { return channels.at(static_cast<std::size_t>(c)).get(); }

    std::array<std::unique_ptr<T>, CHANNELS> channels;
};
