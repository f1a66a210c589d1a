#pragma once
// The program's report generator behind the report view's interface.
#include "report/ui/reportGenerator.h"

class THolterDatabase;

// A new generator over the stored template; configuration read through
// `database`.
std::unique_ptr<IReportGenerator> newHolterReportGenerator(THolterDatabase& database);
