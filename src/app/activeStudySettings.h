#pragma once
// What the gain and leads actions hand the dialogs from the active study,
// and how they apply the dialogs' answers: the study changes and is saved
// only when a value differs, and only the channels its signal has are read
// or written.
#include <array>
#include <string>

class THolterDatabase;
class THolterStudy;

namespace holter {

using LeadNames = std::array<std::string, 3>;

// The signal's upper range in mV; 0 without a signal.
double studyGain(const THolterStudy& study);
// Sets the range to -gain .. gain and saves when gain differs; whether it did.
bool applyStudyGain(THolterStudy& study, THolterDatabase& database, double gain);

// How many of the first three channels the signal has.
int studyLeadCount(const THolterStudy& study);
// The names of channels 1 to 3; "" for a channel the signal lacks.
LeadNames studyLeadNames(const THolterStudy& study);
// Gives the channels the signal has their names and saves, when any of
// them differs; whether it did.
bool applyStudyLeads(THolterStudy& study, THolterDatabase& database, const LeadNames& names);

} // namespace holter
