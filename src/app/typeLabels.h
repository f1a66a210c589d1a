#pragma once
// The five basic beat-type labels in the interface language.
#include <string>

namespace holter {

// Sets the labels of codes 0..4 from the "TypeLabels" catalog. When the
// catalog gives two types the same label (or an empty one) the tokens N, V,
// F, S, U are set instead and the problem's text is returned; "" when the
// translated labels were set.
std::string applyTypeLabels();

} // namespace holter
