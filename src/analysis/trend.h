#pragma once
// Time series results: plain trends of (time, value) points and group trends
// that fold values into fixed time groups with one running statistic each.
#include "analysis/result.h"
#include "analysis/trendColumn.h"

#include <functional>
#include <vector>

class TTrend : public TResult {
public:
    explicit TTrend(void* context = nullptr, const std::string& description = {})
        : TResult(context, description, KIND_TREND)
    {
    }

    virtual void reset();
    // Room for this many points, so that a trend of a point per beat grows
    // to its size without spare capacity or a copy on the way.
    void reserve(int points);
    // Appends a point; a point with a non-finite time or value is ignored.
    virtual void add(double time, double value);
    virtual int count() const;
    // Time and value of point i; 0 outside 0 .. count - 1.
    virtual double getTime(int i) const;
    virtual double getValue(int i) const;
    // The values of points 0 .. count - 1 into `out`, read at once.
    virtual void valuesInto(std::vector<double>& out) const;

    TTrendColumn times;
    TTrendColumn values;
};

// Point i of a trend drawn as a line. A group that received nothing keeps 0,
// and no line trend has 0 as a reading (a heart rate or an interval of 0):
// such a point reads as NaN, so the line leaves a gap instead of falling to
// the axis.
double trendLineValue(const TTrend& trend, int i);

// Whether point i of a trend holds a reading. An averaging group knows from
// its count whether it received anything, so its mean of exactly 0 is still a
// reading; elsewhere 0 is taken for no reading, as above. A point outside the
// trend holds none.
bool trendHasReading(const TTrend& trend, int i);

// Group i covers [i * groupLength, (i + 1) * groupLength).
class TGroupTrend : public TTrend {
public:
    using TTrend::TTrend;

    void reset() override;
    // Adds to the group of `time` (truncated toward zero); times outside the
    // groups and non-finite times or values are ignored.
    void add(double time, double value) override;
    int count() const override;
    double getTime(int i) const override;
    double getValue(int i) const override;
    void valuesInto(std::vector<double>& out) const override;

    // Sets the grid and empties every group; a negative count is taken as 0.
    void setup(double groupLength, int groupCount);
    // Groups [first, end) as `from` holds them, with the state their next
    // values would fold into; false (nothing copied) when `from` is of
    // another kind or grid.
    bool copyGroups(const TGroupTrend& from, int first, int end);

    double groupLength = 1.0;
    int groupCount = 0;
    std::vector<double> groupValues;

protected:
    virtual void resetGroups() = 0;
    virtual void addToGroup(int group, double value) = 0;
    // The kind's own state of group i, from a trend of the same kind.
    virtual void copyGroupState(const TGroupTrend&, std::size_t) {}
};

class TCountGroupTrend : public TGroupTrend {
public:
    using TGroupTrend::TGroupTrend;

protected:
    void resetGroups() override;
    void addToGroup(int group, double value) override;
};

class TSumGroupTrend : public TGroupTrend {
public:
    using TGroupTrend::TGroupTrend;

protected:
    void resetGroups() override;
    void addToGroup(int group, double value) override;
};

// Keeps the first value of a group whatever its sign, then replaces it only
// by a value that is strictly better (smaller for the minimum, larger for the
// maximum).
template <class Better>
class TExtremeGroupTrend : public TGroupTrend {
public:
    using TGroupTrend::TGroupTrend;
    std::vector<bool> empty;

protected:
    void resetGroups() override
    {
        groupValues.assign(static_cast<std::size_t>(groupCount), 0.0);
        empty.assign(static_cast<std::size_t>(groupCount), true);
    }
    void addToGroup(int group, double value) override
    {
        const auto i = static_cast<std::size_t>(group);
        if (empty[i] || Better()(value, groupValues[i])) {
            groupValues[i] = value;
            empty[i] = false;
        }
    }
    void copyGroupState(const TGroupTrend& from, std::size_t i) override
    {
        empty[i] = static_cast<const TExtremeGroupTrend&>(from).empty[i];
    }
};

class TMinGroupTrend : public TExtremeGroupTrend<std::less<double>> {
public:
    using TExtremeGroupTrend::TExtremeGroupTrend;
};

class TMaxGroupTrend : public TExtremeGroupTrend<std::greater<double>> {
public:
    using TExtremeGroupTrend::TExtremeGroupTrend;
};

class TAvgGroupTrend : public TGroupTrend {
public:
    using TGroupTrend::TGroupTrend;
    std::vector<double> sums;
    std::vector<int> counts;

protected:
    void resetGroups() override;
    void addToGroup(int group, double value) override;
    void copyGroupState(const TGroupTrend& from, std::size_t i) override;
};

// Population standard deviation from running sums.
class TStDevGroupTrend : public TGroupTrend {
public:
    using TGroupTrend::TGroupTrend;
    std::vector<double> sums;
    std::vector<double> squares;
    std::vector<int> counts;

protected:
    void resetGroups() override;
    void addToGroup(int group, double value) override;
    void copyGroupState(const TGroupTrend& from, std::size_t i) override;
};

// Upper median: element n / 2 of the group's values kept in ascending order.
class TMedianGroupTrend : public TGroupTrend {
public:
    using TGroupTrend::TGroupTrend;
    std::vector<std::vector<double>> lists;

protected:
    void resetGroups() override;
    void addToGroup(int group, double value) override;
    void copyGroupState(const TGroupTrend& from, std::size_t i) override;

private:
    int filling = -1; // the group values were last added to
};
