#include "app/ui/appDialogs.h"

#include "app/ui/appContext.h"
#include "model/rawFileHolterDatabase.h"
#include "processing/ui/fPreProcess.h"
#include "processing/ui/fProcess.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "views/ui/fCreateBeatSubclass.h"
#include "views/ui/fEventEdit.h"
#include "views/ui/fUserSTMeasure.h"

namespace holter {

WorkstationDialogs::WorkstationDialogs(AppContext& app, QWidget* parent)
{
    FormProcess = std::make_unique<TFormProcess>(parent);
    FormEventEditor = std::make_unique<TFormEventEditor>(parent);
    FormPreProcess = std::make_unique<TFormPreProcess>(&app.settings(), parent);
    FormReportDataEditor = std::make_unique<TFormReportDataEditor>(parent);
    FormReportOptions = std::make_unique<TFormReportOptions>(parent, app.database());
    FormUserSTMeasure = std::make_unique<TFormUserSTMeasure>(&app.settings(), parent);
    FormCreateBeatSubclass = std::make_unique<TFormCreateBeatSubclass>(parent);
}

WorkstationDialogs::~WorkstationDialogs() = default;

} // namespace holter
