#pragma once
// The beat colours the user chose per basic type ("colorCode/<label>"),
// as the displays take them: label and decimal colour (red in the low byte).
// One rule for every view that colours beats: the basic types by code for
// as long as a label exists, each key with a value, read as the colour
// dialog reads it (its leading decimal digits).
#include <functional>
#include <string>
#include <utility>
#include <vector>

class THolterDatabase;

namespace holter {

using BeatColors = std::vector<std::pair<std::string, int>>;

// The colours from a configuration lookup (key -> text, empty when unset).
BeatColors beatColors(const std::function<std::string(const std::string& key)>& config);
// The same from the study database.
BeatColors configuredBeatColors(THolterDatabase& database);

} // namespace holter
