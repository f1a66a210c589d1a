#include "platform/draw/beatColors.h"

namespace holter {

std::string_view typeLabelOf(std::string_view label)
{
    const size_t slash = label.find('/');
    if (slash == std::string_view::npos || slash == 0)
        return label;
    return label.substr(0, slash);
}

std::uint32_t classColor(const ColorCodeMap& codes, std::string_view label)
{
    return static_cast<std::uint32_t>(codes.color(typeLabelOf(label)).value_or(0));
}

void setColorCode(ColorCodeMap& codes, std::string_view label, int c)
{
    if (c == -1)
        codes.remove(label);
    else
        codes.set(label, c);
}

} // namespace holter
