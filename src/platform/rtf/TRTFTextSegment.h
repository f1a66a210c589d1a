#pragma once
// A run of characters read with one set of attributes.
#include "platform/rtf/TRTFTextAttributes.h"

#include <string>

namespace holter::rtf {

struct TRTFTextSegment {
    std::u32string text;
    TRTFTextAttributes textAttributes;
};

} // namespace holter::rtf
