#pragma once
// Items in order from one thread of the processing run to the next, a few
// ahead at most; ended by the producer, with its failure if it failed. A
// side that has to wait is woken once half the queue has moved, not at every
// item: a wake-up per item costs more than an item's own work.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>

template <class Item>
class TStageQueue {
public:
    // Items a producer may run ahead of its consumer: enough to keep every
    // core busy while the consumer catches up, few enough to hold little
    // memory.
    static constexpr std::size_t ahead = 8;

    // Both sides give up waiting once `stopping` is set and wake() called.
    explicit TStageQueue(const std::atomic<bool>& stopping) : stopping(stopping) {}
    void put(Item&& item)
    {
        std::unique_lock lock(mutex);
        if (ready.size() >= ahead) {
            producerWaits = true;
            room.wait(lock, [&] { return stopping || ready.size() <= half; });
            producerWaits = false;
        }
        ready.push_back(std::move(item));
        if (consumerWaits && ready.size() >= half)
            filled.notify_one();
    }
    // False once the producer ended and nothing is left (failure() tells
    // why), or when stopping.
    bool take(Item& item)
    {
        std::unique_lock lock(mutex);
        if (ready.empty() && !done && !stopping) {
            consumerWaits = true;
            filled.wait(lock, [&] { return stopping || done || ready.size() >= half; });
            consumerWaits = false;
        }
        if (stopping || ready.empty())
            return false;
        item = std::move(ready.front());
        ready.pop_front();
        if (producerWaits && ready.size() <= half)
            room.notify_one();
        return true;
    }
    void end(std::exception_ptr failure)
    {
        const std::lock_guard lock(mutex);
        failed = failure;
        done = true;
        filled.notify_all();
    }
    void wake()
    {
        const std::lock_guard lock(mutex);
        room.notify_all();
        filled.notify_all();
    }
    std::exception_ptr failure()
    {
        const std::lock_guard lock(mutex);
        return failed;
    }

private:
    static constexpr std::size_t half = ahead / 2;

    const std::atomic<bool>& stopping;
    std::mutex mutex;
    std::condition_variable room;   // the producer waits here
    std::condition_variable filled; // the consumer waits here
    std::deque<Item> ready;
    std::exception_ptr failed;
    bool done = false;
    bool producerWaits = false;
    bool consumerWaits = false;
};
