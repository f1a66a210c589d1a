#pragma once
// Page coordinates of the report engine: 3.6 units to the millimetre; paper
// sizes in tenths of a millimetre; colours as 0x00BBGGRR integers.
#include <cstdint>

namespace holter::rpt {

inline constexpr double kUnitsPerMm = 3.6;
inline constexpr double kUnitsPerTenthMm = 0.36;
// One typographic point (1/72 inch) in report units.
inline constexpr double kUnitsPerPoint = 25.4 / 72.0 * kUnitsPerMm;
// Report units as pixels at this resolution are one pixel each.
inline constexpr double kUnitDpi = 25.4 * kUnitsPerMm;

// "No colour": no fill is drawn.
inline constexpr std::uint32_t clNone = 0x1FFFFFFF;

inline constexpr int paperUnits(int tenthsOfMm) { return int(tenthsOfMm * kUnitsPerTenthMm + 0.5); }

// Object types of the engine; add-ins (made by registered class name) are 10.
enum ObjectType : int {
    kTypeMemo = 0,
    kTypeBand = 1,
    kTypePicture = 2,
    kTypeLine = 5,
    kTypeShape = 6,
    kTypeRich = 7,
    kTypeAddIn = 10,
};

} // namespace holter::rpt
