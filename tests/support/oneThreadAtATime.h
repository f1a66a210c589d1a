#pragma once
// A recording on file that notes when two threads are in it at once: a
// signal keeps no lock, so every thread reads a shared one under its gate.
// Each block load waits a little, so an unguarded read meets it.
#include "model/rawFileSignal.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

class OneThreadAtATime : public TRawFileSignal<signed char> {
public:
    OneThreadAtATime(const std::filesystem::path& ecg, int channels)
        : TRawFileSignal<signed char>(ecg.string(), channels, 250, 4096, 0)
    {
    }

    int getSample(int channel, int index) override
    {
        const Inside in(*this);
        return TRawFileSignal<signed char>::getSample(channel, index);
    }
    void getSamples(int channel, int start, int count, double* out) override
    {
        const Inside in(*this);
        TRawFileSignal<signed char>::getSamples(channel, start, count, out);
    }
    void* loadBlock(int channel, int block) override
    {
        const Inside in(*this);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return TRawFileSignal<signed char>::loadBlock(channel, block);
    }

    std::atomic<bool> overlapped{false};

private:
    // A read that loads a block is one thread inside, not two.
    struct Inside {
        explicit Inside(OneThreadAtATime& s) : s(s), outer(depth++ == 0)
        {
            if (outer && s.inside.fetch_add(1) > 0)
                s.overlapped = true;
        }
        ~Inside()
        {
            if (outer)
                s.inside.fetch_sub(1);
            --depth;
        }
        OneThreadAtATime& s;
        const bool outer;
        static inline thread_local int depth = 0;
    };

    std::atomic<int> inside{0};
};
