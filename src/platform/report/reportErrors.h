#pragma once
// Errors of the report engine: a malformed template or stream record, an
// unknown data set, a failed export.
#include "platform/errors.h"

namespace holter::rpt {

struct ReportError : HolterError {
    using HolterError::HolterError;
};

// createObject with a class name nobody registered.
struct ClassNotFound : ReportError {
    using ReportError::ReportError;
};

} // namespace holter::rpt
