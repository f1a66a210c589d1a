#pragma once
// Beat colours by class type label, as the ECG controls keep them: a list of
// name=colour lines whose names compare without regard to case. Colours are
// 0x00BBGGRR.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holter {

class TColorCodes {
public:
    // c = -1 removes the line of the label; any other value replaces or adds it.
    void set(std::string_view label, int c);
    std::optional<std::uint32_t> find(std::string_view name) const;
    // The colour of a class label: looked up by its type part, black when
    // there is no line for it.
    std::uint32_t classColor(std::string_view label) const;
    bool empty() const { return lines_.empty(); }

private:
    struct Line {
        std::string name;
        int value;
    };
    std::vector<Line> lines_;
};

// A class label's part before its first "/"; the whole label when it has
// none or begins with one.
std::string_view typeLabelOf(std::string_view label);

} // namespace holter
