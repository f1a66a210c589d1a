#pragma once
// The recording start as the ECG strip takes it (days since 1899-12-30),
// from the study's "yyyymmddhhnnss" text. A zero or invalid text gives 0:
// the strip then shows no date, and the dialogs still open.
#include <string>

double recordingStartDateTime(const std::string& text);
