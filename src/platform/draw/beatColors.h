#pragma once
// Beat colours of the compressed page and the grids: a class label's type
// part looked up in a colour-code map.
#include "platform/draw/colorCodeMap.h"

#include <cstdint>
#include <string_view>

namespace holter {

// A class label's part before its first "/"; the whole label when it has
// none or begins with one.
std::string_view typeLabelOf(std::string_view label);

// The colour given for the label's type part, black when there is none.
std::uint32_t classColor(const ColorCodeMap& codes, std::string_view label);

// The owners' setColorCode: c = -1 removes the line of the label.
void setColorCode(ColorCodeMap& codes, std::string_view label, int c);

} // namespace holter
