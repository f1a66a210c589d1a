#pragma once
// The beat colours of the colour dialog: one 0x00BBGGRR value per basic
// type code, stored under "colorCode/" and the type's label in the running
// interface language.
#include <cstdint>
#include <string>
#include <vector>

class THolterDatabase;

namespace holter {

struct ColorCode {
    std::string label;
    std::uint32_t color = 0;
};

// The types that have a label, in code order, with the stored colours over
// black, red (V) and blue (S). A stored "0" is black; only an empty text
// takes the default.
std::vector<ColorCode> readColorCodes(THolterDatabase& database);
void writeColorCodes(THolterDatabase& database, const std::vector<ColorCode>& codes);

} // namespace holter
