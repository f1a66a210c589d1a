#pragma once
// The five basic beat-type labels in the interface language.
#include <array>
#include <string>

namespace holter {

// The labels of codes 0..4 as they are set, "" for one never set.
using TypeLabelSet = std::array<std::string, 5>;
TypeLabelSet currentTypeLabels();
// Puts back a set read by currentTypeLabels (codes never set stay unset).
void restoreTypeLabels(const TypeLabelSet& labels) noexcept;

// Sets the labels of codes 0..4 from the "TypeLabels" catalog. When the
// catalog gives two types the same label (or an empty one) the tokens N, V,
// F, S, U are set instead and the problem's text is returned; "" when the
// translated labels were set.
std::string applyTypeLabels();

} // namespace holter
