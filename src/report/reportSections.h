#pragma once
// The parts of the report the user prints or leaves out, one row each: the
// print option that keeps it, the generator's flag, the template bands it
// prints in, the graphics put at their placeholders and the text of its
// check box in the report options. A page of the template goes when none of
// the sections whose first band it carries prints, so pages are known by
// their bands, never by their numbers.
#include "report/reportFigures.h"

#include <vector>

class TFormHolterReport;

namespace holter {

struct ReportGraphic {
    const char* placeholder; // the template's memo the view takes the place of
    const char* className;   // registered report view class
    const char* name;        // the view's name, which the generator fills by
};

struct ReportSection {
    // Tables and graphics have a check box in their group of the options,
    // in this table's order; the rest have widgets of their own there.
    enum Kind { Table, Graphic, Other };

    const char* key;               // the print option, "printBPMGraphic"
    bool TFormHolterReport::*flag; // the generator's copy of it
    Kind kind;
    const char* caption;           // the check box's text id; null for Other
    // A table's header, detail, 48-hour detail and footer bands; a graphic's
    // band. The first one's page is the section's page.
    std::vector<const char*> bands;
    // Each graphic once per channel (placeholder and name numbered from 1).
    bool perChannel = false;
    std::vector<ReportGraphic> graphics = {};
};

// In the order of the options dialog, which also writes them in it.
const std::vector<ReportSection>& reportSections();

// Graphics placed apart from the sections' rows: each event's first strip,
// its continuation strips and the full-disclosure page.
inline constexpr ReportGraphic kEventStripGraphic{"memoEventStrip", "TfrSignalView", "EventStripGraphic"};
inline constexpr ReportGraphic kEventStripMoreGraphic{"memoEventStripExtra", "TfrSignalView", "EventStripGraphicExtra"};
inline constexpr ReportGraphic kFullDisclosureGraphic{"MemoFullDisclosure", "TfrFullDisclosureView",
                                                      "FullDisclosureGraphic"};

// Every graphic the layout may place, for the check of the report's figures.
std::vector<TPlacedGraphic> placedReportGraphics();

} // namespace holter
