#pragma once
// What a study window works with, handed in by the workstation that owns it
// when it opens the window, and what the window builds its frames with.
#include "processing/ecgFilter.h"
#include "views/beatColorCodes.h"

class THolterDatabase;

namespace holter {
class Settings;
}

struct TStudyWindowContext {
    // Saves and closes the window's study.
    THolterDatabase& database;
    // The user's settings: the conclusion's predefined texts live there.
    holter::Settings& settings;
};

// The window's context and the display settings it read from the database
// as it opened, so that every frame of one window draws with the same ones.
struct TStudyFrameContext {
    const TStudyWindowContext& window;
    holter::BeatColors beatColors;
    TECGFilterSettings filter;
};
