#pragma once
// What a test hands a study window (or the workflow that opens one): its
// database and user settings in a file of the test's own.
#include "platform/settings.h"
#include "views/ui/studyWindowContext.h"

#include <filesystem>

namespace testsupport {

struct StudyWindowServices {
    StudyWindowServices(THolterDatabase& database, const std::filesystem::path& settingsFile)
        : settings(settingsFile), context{database, settings}
    {
    }
    StudyWindowServices(const StudyWindowServices&) = delete;
    StudyWindowServices& operator=(const StudyWindowServices&) = delete;

    holter::Settings settings;
    TStudyWindowContext context;
};

} // namespace testsupport
