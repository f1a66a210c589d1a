#pragma once
#include <string>

namespace holter::rtf {

// Destinations whose text is not part of the document: \* groups, the
// stylesheet, document information, pictures, headers and the like.
bool isSkippedDestination(const std::string& controlWord);

} // namespace holter::rtf
