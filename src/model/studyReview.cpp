#include "model/studyReview.h"

#include "model/holterReportData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace holter {

namespace {

constexpr const char* kSpanKey = "analysis/span";
constexpr const char* kRemovedPausesKey = "analysis/removedPauses";

// Shortest texts that read back as the same doubles, in any locale.
std::string join(const std::vector<double>& values)
{
    std::string text;
    char buffer[32];
    for (double v : values) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
        if (ec != std::errc())
            continue;
        if (!text.empty())
            text += ';';
        text.append(buffer, end);
    }
    return text;
}

// The numbers of a text joined by ';'; `rejected` counts the pieces that are
// not numbers.
std::vector<double> split(std::string_view text, int* rejected = nullptr)
{
    std::vector<double> values;
    while (!text.empty()) {
        const size_t semicolon = text.find(';');
        const std::string_view piece = text.substr(0, semicolon);
        double v = 0.0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (ec == std::errc() && end == piece.data() + piece.size())
            values.push_back(v);
        else if (rejected)
            ++*rejected;
        if (semicolon == std::string_view::npos)
            break;
        text.remove_prefix(semicolon + 1);
    }
    return values;
}

} // namespace

std::optional<AnalysedSpan> analysedSpan(const THolterReportData& data)
{
    const std::vector<double> v = split(data.getUserData(kSpanKey));
    if (v.size() != 2 || !(v[1] > v[0]))
        return std::nullopt;
    return AnalysedSpan{v[0], v[1]};
}

void recordProcessing(THolterReportData& data, const AnalysedSpan& span)
{
    data.setUserData(kSpanKey, join({span.start, span.end}));
    data.removeUserData(kRemovedPausesKey);
}

RemovedPauses readRemovedPauses(const THolterReportData& data, double recordingEnd)
{
    // A NaN in the set would match every pause and keep any new one out.
    int rejected = 0;
    RemovedPauses removed;
    for (const double end : split(data.getUserData(kRemovedPausesKey), &rejected)) {
        if (std::isfinite(end) && end >= 0.0 && end <= recordingEnd)
            removed.ends.insert(end);
        else
            ++rejected;
    }
    removed.damaged = rejected > 0;
    return removed;
}

std::set<double> removedPauses(const THolterReportData& data)
{
    return readRemovedPauses(data, std::numeric_limits<double>::max()).ends;
}

void setRemovedPauses(THolterReportData& data, const std::set<double>& ends)
{
    std::vector<double> times;
    std::copy_if(ends.begin(), ends.end(), std::back_inserter(times), [](double t) { return std::isfinite(t); });
    if (times.empty())
        data.removeUserData(kRemovedPausesKey);
    else
        data.setUserData(kRemovedPausesKey, join(times));
}

} // namespace holter
