#pragma once
// Base of every analysis: the hours its per-hour and per-minute results
// cover, the classification of the pass under way, and its named results.
#include "analysis/figureKind.h"
#include "analysis/result.h"
#include "model/beatClassification.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TBeat;
class TValue;
struct TPassRecord;

// The basic type (a TBeatType) of the beat's class, or -1 for an
// unclassified beat, a false beat, a class that does not exist or no
// classification.
int beatTypeCode(TBeatClassification* classification, const TBeat& beat);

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
    // Whether the figure of that name (point `point` of a trend, -1 for a
    // single value) had the data it needs; a figure without is no reading,
    // whatever value it holds. Most figures are counts or extremes that
    // always have.
    virtual bool hasData(const std::string& name, int point = -1) const;

    // Taking the last pass up again over the hours that hold edited beats
    // (holter::resumePass). An analysis that cannot always gets a whole
    // pass. What the pass does with each figure is declared as the figure is
    // created (createResult); these tell what the analysis itself carries.
    virtual bool canResume() const { return false; }
    // A new analysis with the same settings and hours.
    virtual std::unique_ptr<THolterAnalysis> makeEmpty() const { return nullptr; }
    // What the pass carries from one beat to the next besides the figures.
    virtual std::vector<double> streamState() const { return {}; }
    virtual void setStreamState(const std::vector<double>&) {}
    // No run or episode open: nothing the next beats add lands at an
    // earlier time.
    virtual bool atRest() const { return true; }

    // Every figure as it was declared.
    const TAnalysisFigures& figures() const { return declared; }
    // Empties every finished figure, so that finish can run again.
    void resetFinished();
    // Makes every derived figure again from the others.
    void deriveFigures();

    int hours = 0;
    TBeatClassification* classification = nullptr; // not owned; set per pass
    // Byte-ordered names; the pointers belong to the analysis's own fields.
    std::map<std::string, TResult*> results;
    // Where the last whole pass stood at each hour; shared by the analyses
    // that ran in it.
    std::shared_ptr<TPassRecord> passRecord;

protected:
    // Creates a result, enters it under `name` and declares what the resumed
    // pass does with it; the caller keeps the returned owner in a field, so
    // the map never owns.
    template <figure::Splicable T>
    std::unique_ptr<T> createResult(const std::string& name, figure::Spliced, const std::string& description = {})
    {
        auto result = makeResult<T>(name, description);
        figure::forEachChannel(*result, [this](auto& r) { splice(r); });
        return result;
    }
    template <figure::Countable T>
    std::unique_ptr<T> createResult(const std::string& name, figure::Counted, const std::string& description = {})
    {
        auto result = makeResult<T>(name, description);
        declared.counted.push_back(result.get());
        return result;
    }
    template <figure::EmptiedByKind T>
    std::unique_ptr<T> createResult(const std::string& name, figure::Finished, const std::string& description = {})
    {
        auto result = makeResult<T>(name, description);
        declared.resets.push_back(
            [r = result.get()] { figure::forEachChannel(*r, [](auto& c) { figure::emptyByKind(c); }); });
        return result;
    }
    template <class T>
    std::unique_ptr<T> createResult(const std::string& name, figure::Finished, std::function<void(T&)> reset,
                                    const std::string& description = {})
    {
        auto result = makeResult<T>(name, description);
        const bool given = static_cast<bool>(reset);
        addRule(declared.resets, [r = result.get(), reset = std::move(reset)] { reset(*r); }, given);
        return result;
    }
    template <class T>
    std::unique_ptr<T> createResult(const std::string& name, figure::Derived, std::function<void()> rule,
                                    const std::string& description = {})
    {
        auto result = makeResult<T>(name, description);
        const bool given = static_cast<bool>(rule);
        addRule(declared.rules, std::move(rule), given);
        return result;
    }
    // How to take back what finish adds to the figures the pass grows (an
    // episode open at the last beat, closed there), run with the resets of
    // the finished figures.
    void declareUndoOfFinish(std::function<void()> undo) { addRule(declared.resets, undo, static_cast<bool>(undo)); }
    // A series of the analysis's own that grows beat by beat beside its
    // event lists, taken up again with them.
    void spliceOwnSeries(std::vector<double>& series) { declared.own.push_back(&series); }

    // The basic type of the beat's class in the pass's classification.
    int beatTypeCode(const TBeat& beat) const { return ::beatTypeCode(classification, beat); }
    // The beats the pass reads at most (deleted ones included): the size
    // of a trend of a point per beat.
    int beatsOfPass() const;

private:
    template <class T>
    std::unique_ptr<T> makeResult(const std::string& name, const std::string& description)
    {
        auto result = std::make_unique<T>(nullptr, description);
        enterResult(name, result.get());
        ++declared.declared;
        return result;
    }
    void splice(TEventList& r) { declared.lists.push_back(&r); }
    void splice(TGroupTrend& r) { declared.groups.push_back(&r); }
    void splice(TTrend& r) { declared.plain.push_back(&r); }
    // A reset or a rule left empty is a fault of the analysis's code.
    static void addRule(std::vector<std::function<void()>>& to, std::function<void()> rule, bool given);
    void enterResult(const std::string& name, TResult* result);

    TAnalysisFigures declared;
};
