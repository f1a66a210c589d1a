#pragma once
// What an analysis's finish adds for an episode or run still open at the
// last beat, closed there, kept so that it can be taken back: a pass taken up
// again after a beat edit grows the same figures further and closes what is
// then open at its own end.
#include <functional>
#include <utility>
#include <vector>

class TEvent;
class TEventList;
class TCountGroupTrend;
class TGroupTrend;
class TSumGroupTrend;
class TValue;

class TClosingAtEnd {
public:
    // One that does not keep them adds as a beat closing an episode does,
    // so that both closings share their code.
    explicit TClosingAtEnd(bool keeps = true) : keeps(keeps) {}

    void append(TEventList& list, double time, double duration, double value);
    void add(TCountGroupTrend& trend, double time);
    void add(TSumGroupTrend& trend, double time, double value);
    void add(TValue& total, double amount);
    void set(TEvent& event, double time, double duration, double value);
    // Takes back everything added since the last call, latest first.
    void undo();
    // Forgets what was added, as a new pass empties the figures anyway.
    void clear() { undos.clear(); }

private:
    // A trend whose groups hold nothing but their value.
    void addToSum(TGroupTrend& trend, double time, double value);
    template <class F>
    void keep(F&& undo)
    {
        if (keeps)
            undos.emplace_back(std::forward<F>(undo));
    }
    bool keeps;
    std::vector<std::function<void()>> undos;
};
