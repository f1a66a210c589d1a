#include "model/studyReview.h"

#include "model/holterReportData.h"

#include <charconv>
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

std::vector<double> split(std::string_view text)
{
    std::vector<double> values;
    while (!text.empty()) {
        const size_t semicolon = text.find(';');
        const std::string_view piece = text.substr(0, semicolon);
        double v = 0.0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
        if (ec == std::errc() && end == piece.data() + piece.size())
            values.push_back(v);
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

std::set<double> removedPauses(const THolterReportData& data)
{
    const std::vector<double> v = split(data.getUserData(kRemovedPausesKey));
    return {v.begin(), v.end()};
}

void setRemovedPauses(THolterReportData& data, const std::set<double>& ends)
{
    if (ends.empty())
        data.removeUserData(kRemovedPausesKey);
    else
        data.setUserData(kRemovedPausesKey, join({ends.begin(), ends.end()}));
}

} // namespace holter
