#pragma once
// Base of every analysis: the hours its per-hour and per-minute results
// cover, the classification of the pass under way, and its named results.
#include "analysis/result.h"
#include "model/beatClassification.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TBeat;
class TValue;
struct TPassRecord;

class THolterAnalysis {
public:
    // Group lengths of the per-hour and per-minute results.
    static constexpr double SECONDS_PER_HOUR = 3600.0;
    static constexpr double SECONDS_PER_MINUTE = 60.0;
    // Times and intervals come from the beats file in whole milliseconds and
    // read back a hair off their decimal value (5.000 s as 4.999999999999999);
    // strict bounds on them allow this much, far below a millisecond.
    static constexpr double STORED_TIME_TOLERANCE = 1e-6;

    THolterAnalysis() = default;
    THolterAnalysis(const THolterAnalysis&) = delete;
    THolterAnalysis& operator=(const THolterAnalysis&) = delete;
    virtual ~THolterAnalysis() = default;

    // Resets every result for a new pass.
    virtual void start() = 0;
    // Consumes one beat; the beat is overwritten by the next one, so an
    // analysis copies what it keeps.
    virtual void processBeat(const TBeat& beat) = 0;
    // Computes what needs all beats.
    virtual void finish() = 0;
    virtual void setHours(int value) { hours = value; }
    virtual int getHours() const { return hours; }

    // The result under exactly that name, or null.
    TResult* getResult(const std::string& name) const;

    // Taking the last pass up again over the hours that hold edited beats
    // (holter::updateResults). An analysis that cannot always gets a whole
    // pass.
    virtual bool canResume() const { return false; }
    // A new analysis with the same settings and hours.
    virtual std::unique_ptr<THolterAnalysis> makeEmpty() const { return nullptr; }
    // What the pass carries from one beat to the next besides the results.
    virtual std::vector<double> streamState() const { return {}; }
    virtual void setStreamState(const std::vector<double>&) {}
    // No run or episode open: nothing the next beats add lands at an
    // earlier time.
    virtual bool atRest() const { return true; }
    // Values counted beat by beat, in whole numbers.
    virtual std::vector<TValue*> countedValues() { return {}; }
    // Series of its own that grow beat by beat, like the event lists.
    virtual std::vector<std::vector<double>*> ownSeries() { return {}; }
    // After the hours were taken up again: values that follow from the
    // whole of the results.
    virtual void afterResume() {}
    // Empties what finish fills, so that finish can run again.
    virtual void resetFinished() {}

    int hours = 0;
    TBeatClassification* classification = nullptr; // not owned; set per pass
    // Byte-ordered names; the pointers belong to the analysis's own fields.
    std::map<std::string, TResult*> results;
    // Where the last whole pass stood at each hour; shared by the analyses
    // that ran in it.
    std::shared_ptr<TPassRecord> passRecord;

protected:
    // Creates a result and enters it under `name`; the caller keeps the
    // returned owner in a field, so the map never owns.
    template <class T>
    std::unique_ptr<T> createResult(const std::string& name, const std::string& description = {})
    {
        auto result = std::make_unique<T>(nullptr, description);
        enterResult(name, result.get());
        return result;
    }

    // The basic type (a TBeatType) of the beat's class, or -1 for an
    // unclassified beat, a false beat or a class that does not exist.
    int beatTypeCode(const TBeat& beat) const;
    // The beats the pass reads at most (deleted ones included): the size
    // of a trend of a point per beat.
    int beatsOfPass() const;

private:
    void enterResult(const std::string& name, TResult* result);
};
