#pragma once
// What the start-up makes sure of before anybody sees the main window: a
// command left without an effect is a fault of the build, not something to
// leave silently disabled. The check throws holter::DialogError naming what
// is missing.

class TActionList;

namespace holter {

// Every action added to the list is bound or disabled for good.
void checkActionsBound(const TActionList& actions);
// Every view of the view table has its frame and its toggle's icon, and
// every column of the tables view a figure of the report's table.
void checkViewsComplete();

} // namespace holter
