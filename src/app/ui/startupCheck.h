#pragma once
// What the start-up makes sure of before anybody sees the main window: a
// command left without an effect, or an analysis the study window reads
// that the processing never registers, is a fault of the build, not
// something to leave silently disabled or empty. Each check throws
// holter::DialogError naming what is missing.
#include <string>
#include <vector>

class TActionList;

namespace holter {

// Every action added to the list is bound or disabled for good.
void checkActionsBound(const TActionList& actions);
// Every analysis `read` names is among those `registered`, and the other
// way round.
void checkAnalysesRegistered(const std::vector<std::string>& registered, const std::vector<std::string>& read);

} // namespace holter
