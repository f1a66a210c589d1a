#pragma once
// The recorder link stored under "adquisition/source": the empty text means
// no link is configured; what each text stands for is its kind
// (recorderKind.h).
#include "recorders/recorderKind.h"

#include <memory>

class THolterDatabase;

inline constexpr const char* kRecorderLinkKey = "adquisition/source";

// The kind of a database's stored link; never null.
std::unique_ptr<IRecorderKind> storedRecorderKind(THolterDatabase& db);
