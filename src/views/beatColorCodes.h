#pragma once
// The beat colours the user chose per basic type ("colorCode/<label>"),
// as the displays take them: label and decimal colour (red in the low byte).
#include <string>
#include <utility>
#include <vector>

namespace holter {

// Only the labels with a configured value; none without a database.
std::vector<std::pair<std::string, int>> configuredBeatColors();

} // namespace holter
