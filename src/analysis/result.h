#pragma once
// Named results of the analyses: single values, value arrays, events and
// event lists. Results live in memory only and belong to their analysis.
#include <cstdint>
#include <string>
#include <vector>

class TResult {
public:
    // Kind codes readers may test; a channel bundle has a code of its own.
    static constexpr std::uint8_t KIND_VALUE = 0;
    static constexpr std::uint8_t KIND_VALUE_ARRAY = 1;
    static constexpr std::uint8_t KIND_EVENT = 2;
    static constexpr std::uint8_t KIND_EVENT_LIST = 3;
    static constexpr std::uint8_t KIND_TREND = 4;
    static constexpr std::uint8_t KIND_CHANNEL_BUNDLE = 5;

    virtual ~TResult() = default;

    void* context = nullptr; // not owned; nothing reads it
    std::uint8_t kind = KIND_VALUE;
    std::string description;

protected:
    TResult(void* context, const std::string& description, std::uint8_t kind)
        : context(context), kind(kind), description(description)
    {
    }
    TResult(const TResult&) = default;
    TResult& operator=(const TResult&) = default;
};

class TValue : public TResult {
public:
    explicit TValue(void* context = nullptr, const std::string& description = {})
        : TResult(context, description, KIND_VALUE)
    {
    }
    double value = 0.0;
};

class TValueArray : public TResult {
public:
    explicit TValueArray(void* context = nullptr, const std::string& description = {})
        : TResult(context, description, KIND_VALUE_ARRAY)
    {
    }
    std::vector<double> values;
};

class TEvent : public TResult {
public:
    explicit TEvent(void* context = nullptr, const std::string& description = {})
        : TResult(context, description, KIND_EVENT)
    {
    }
    TEvent(const TEvent&) = default;
    TEvent& operator=(const TEvent&) = default;

    // Sets the three values at once.
    void set(double time, double duration, double value)
    {
        this->time = time;
        this->duration = duration;
        this->value = value;
    }

    double time = 0.0;     // s from the recording start
    double duration = 0.0; // s
    double value = 0.0;    // meaning set by the analysis
};

class TEventList : public TResult {
public:
    explicit TEventList(void* context = nullptr, const std::string& description = {})
        : TResult(context, description, KIND_EVENT_LIST)
    {
    }

    // Appends an event with an empty description.
    void append(double time, double duration, double value)
    {
        TEvent& e = events.emplace_back();
        e.set(time, duration, value);
    }

    std::vector<TEvent> events;
};
