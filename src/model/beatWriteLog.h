#pragma once
// The beats a list has written since a reader's mark, so that a reader that
// keeps something of every beat reads again only the beats written since.
// Bounded: past its capacity it forgets, and a reader whose mark it forgot
// reads every beat.
#include <cstddef>
#include <cstdint>
#include <vector>

class TBeatWriteLog {
public:
    using Mark = std::uint64_t;

    Mark mark() const { return written; }
    void note(int index);
    // The lowest and highest beat written since `since` (first > last when
    // none was); false when the log no longer holds, or never held, that mark.
    bool since(Mark since, int& first, int& last) const;

private:
    static constexpr std::size_t capacity = 4096;
    std::vector<int> indices; // the writes numbered from `start`
    Mark start = 0;
    Mark written = 0;
};
