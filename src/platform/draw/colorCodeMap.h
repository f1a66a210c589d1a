#pragma once
// Beat colours by type label, as name=value text lines whose names compare
// without regard to case; the value is the colour (0x00BBGGRR) as decimal
// text. The ECG strip and the other beat displays look colours up here.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace holter {

class ColorCodeMap {
public:
    // Sets the value of name, replacing the line of that name if there is one.
    void set(std::string_view name, long long color);
    // Removes the line of name; unknown names are ignored.
    void remove(std::string_view name);
    // The value text of name, "" when there is no such line.
    std::string valueText(std::string_view name) const;
    // The colour of name when its value is not empty, read as a decimal
    // integer (as atoi would).
    std::optional<int> color(std::string_view name) const;
    int count() const { return static_cast<int>(lines_.size()); }
    void clear() { lines_.clear(); }

private:
    using Lines = std::vector<std::pair<std::string, std::string>>;
    Lines::iterator find(std::string_view name);
    Lines::const_iterator find(std::string_view name) const;
    Lines lines_; // in insertion order
};

} // namespace holter
