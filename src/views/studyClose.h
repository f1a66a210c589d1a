#pragma once
// The close of a study window: what the study holds is stored before it
// goes, and a close that cannot store asks the user rather than dropping
// the corrections.
#include <optional>
#include <string>

class THolterStudy;

namespace holter {

// The study as the user knows it in a question: "N° 12 (Ana Pérez)".
std::string studyNamed(THolterStudy& study);

// Stores what the study holds that its files lack (storeHeldEdits). Nothing
// when everything is stored; else the question for the user, naming the
// study, that its corrections are not stored and why: Yes tries again, No
// closes without them, Cancel keeps the study open.
std::optional<std::string> storeBeforeClose(THolterStudy& study);

} // namespace holter
