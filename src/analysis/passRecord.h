#pragma once
// Where a whole pass of a study's analyses stood at each hour, and a digest
// of every beat as the analyses read it, so that after a beat edit the pass
// is taken up again over the hours holding the changed beats only: each
// analysis runs anew from the state it had at the start of the first such
// hour until it is back in the state the pass had at a later hour, and what
// those hours produced replaces what they produced before. The results are
// those of a whole pass.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IHolterAnalyzerObserver;
class TBeatClassification;
class TBeatList;
class THolterAnalysis;

struct TPassRecord {
    // One analysis at the start of one hour.
    struct Mark {
        std::vector<double> state;
        bool atRest = true;
        std::vector<std::size_t> sizes; // of its event lists, plain trends and own series
        std::vector<double> edges;      // of each group trend, the group just before the hour
        std::vector<double> counted;
    };
    struct Hour {
        int firstBeat = 0;       // index of the first beat at or after the hour's start (hour 0: beat 0)
        std::vector<Mark> marks; // one per analysis
    };

    std::vector<THolterAnalysis*> analyses; // not owned; the pass's, in its order
    TBeatClassification* classification = nullptr;
    TBeatList* beats = nullptr;
    int hours = 0;
    std::vector<std::uint64_t> digests; // one per beat index
    // When the digests were last brought up to date: the beats' writes so
    // far, and each ordinary class with its type.
    std::uint64_t writeMark = 0;
    std::vector<std::pair<int, int>> classTypes;
    std::vector<Hour> marks;            // hours 0 .. hours
};

namespace holter {

// A whole pass of the analyses over the classification's beats that leaves
// its record with every analysis.
void recordedPass(const std::vector<THolterAnalysis*>& analyses, TBeatClassification* classification,
                  IHolterAnalyzerObserver* progress);

// Takes the last recorded pass up again over the hours whose beats changed
// since. False when it cannot (no record, other analyses or beats, an
// analysis that cannot resume, a run or episode that reaches beyond the hours
// taken up): the results are then left for the whole pass the caller runs.
bool resumePass(const std::vector<THolterAnalysis*>& analyses, TBeatClassification* classification,
                IHolterAnalyzerObserver* progress);

} // namespace holter
