/*
 * Keeps beat colours as a vector of name and value-text pairs, searched linearly with a case-blind
 * compare. set replaces a line whose name matches instead of appending, so each name appears at
 * most once and the first match found is the only one.
 */
#include "platform/draw/colorCodeMap.h"

#include "platform/numtext.h"
#include "platform/textcodec.h"

#include <algorithm>

namespace holter {

ColorCodeMap::Lines::iterator ColorCodeMap::find(std::string_view name)
{
    return std::find_if(lines_.begin(), lines_.end(),
                        [&](const auto& line) { return text::equalsNoCase(line.first, name); });
}

ColorCodeMap::Lines::const_iterator ColorCodeMap::find(std::string_view name) const
{
    return std::find_if(lines_.begin(), lines_.end(),
                        [&](const auto& line) { return text::equalsNoCase(line.first, name); });
}

void ColorCodeMap::set(std::string_view name, long long color)
{
    // The colour is kept as text, so valueText returns whatever set last wrote and color must
    // parse it back.
    std::string value = numtext::formatInt(color);
    auto it = find(name);
    if (it != lines_.end())
        it->second = std::move(value);
    else
        lines_.emplace_back(std::string(name), std::move(value));
}

void ColorCodeMap::remove(std::string_view name)
{
    auto it = find(name);
    if (it != lines_.end())
        lines_.erase(it);
}

std::string ColorCodeMap::valueText(std::string_view name) const
{
    auto it = find(name);
    return it == lines_.end() ? std::string() : it->second;
}

std::optional<int> ColorCodeMap::color(std::string_view name) const
{
    auto it = find(name);
    // A line whose value text is empty counts as having no colour.
    if (it == lines_.end() || it->second.empty())
        return std::nullopt;
    return numtext::leadingInt(it->second);
}

} // namespace holter
