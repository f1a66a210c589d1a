#include "controls/colorCodes.h"

#include "platform/textcodec.h"

#include <algorithm>

namespace holter {

void TColorCodes::set(std::string_view label, int c)
{
    auto it = std::find_if(lines_.begin(), lines_.end(),
                           [&](const Line& l) { return text::equalsNoCase(l.name, label); });
    if (c == -1) {
        if (it != lines_.end())
            lines_.erase(it);
        return;
    }
    if (it != lines_.end())
        it->value = c;
    else
        lines_.push_back({std::string(label), c});
}

std::optional<std::uint32_t> TColorCodes::find(std::string_view name) const
{
    for (const Line& l : lines_)
        if (text::equalsNoCase(l.name, name))
            return static_cast<std::uint32_t>(l.value);
    return std::nullopt;
}

std::uint32_t TColorCodes::classColor(std::string_view label) const
{
    return find(typeLabelOf(label)).value_or(0u);
}

std::string_view typeLabelOf(std::string_view label)
{
    const size_t slash = label.find('/');
    if (slash == std::string_view::npos || slash == 0)
        return label;
    return label.substr(0, slash);
}

} // namespace holter
