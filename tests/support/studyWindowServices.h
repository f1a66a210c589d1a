#pragma once
// What a test hands a study window (or the workflow that opens one): its
// database, user settings in a file of the test's own, and the dialogs the
// views open, made for the test.
#include "platform/settings.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "views/ui/fCreateBeatSubclass.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/studyWindowContext.h"

#include <filesystem>

namespace testsupport {

struct StudyWindowServices {
    StudyWindowServices(THolterDatabase& database, const std::filesystem::path& settingsFile)
        : settings(settingsFile), FormReportOptions(nullptr, &database),
          context{database, settings, FormEventEditor, FormCreateBeatSubclass, FormReportDataEditor, FormReportOptions}
    {
    }
    StudyWindowServices(const StudyWindowServices&) = delete;
    StudyWindowServices& operator=(const StudyWindowServices&) = delete;

    holter::Settings settings;
    TFormEventEditor FormEventEditor;
    TFormCreateBeatSubclass FormCreateBeatSubclass;
    TFormReportDataEditor FormReportDataEditor;
    TFormReportOptions FormReportOptions;
    TStudyWindowContext context;
};

} // namespace testsupport
