#pragma once
// One block of one channel of a signal, with its neighbours, lent to a filter.
#include "model/signal.h"

template <class T>
struct TFilterWindow {
    int length = 0;              // samples per block
    const T* previous = nullptr; // block - 1, or null
    const T* current = nullptr;  // block, or null
    const T* next = nullptr;     // block + 1, or null
    TSignal* signal = nullptr;   // where the blocks were borrowed; null when none
    int channel = 0;
    int block = 0;

    TFilterWindow() = default;
    ~TFilterWindow() { release(); }
    TFilterWindow(const TFilterWindow&) = delete;
    TFilterWindow& operator=(const TFilterWindow&) = delete;

    // Borrows blocks b - 1, b and b + 1 of the channel from the signal's
    // cache (null where the signal has no such block), first giving back
    // whatever the window held.
    void borrow(TSignal* source, int sourceChannel, int b)
    {
        release();
        length = source->blockSize;
        signal = source;
        channel = sourceChannel;
        block = b;
        // Each pointer is set as soon as its block is taken, so a throwing
        // load leaves nothing unreleased.
        previous = static_cast<const T*>(source->getBlock(channel, b - 1));
        current = static_cast<const T*>(source->getBlock(channel, b));
        next = static_cast<const T*>(source->getBlock(channel, b + 1));
    }

    // Gives back the blocks held; the window then holds nothing.
    void release() noexcept
    {
        if (signal) {
            if (previous)
                signal->releaseBlock(channel, block - 1);
            if (current)
                signal->releaseBlock(channel, block);
            if (next)
                signal->releaseBlock(channel, block + 1);
        }
        previous = current = next = nullptr;
        signal = nullptr;
    }
};
