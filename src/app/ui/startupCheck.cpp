#include "app/ui/startupCheck.h"

#include "app/ui/actionList.h"
#include "app/ui/mainIcons.h"
#include "platform/errors.h"
#include "report/reportFigures.h"
#include "views/ui/studyFrames.h"
#include "views/viewLayout.h"

#include <QAction>

#include <stdexcept>
#include <string>

namespace holter {

void checkActionsBound(const TActionList& actions)
{
    std::string names;
    for (const QAction* a : actions.unbound())
        names += (names.empty() ? "" : ", ") + a->objectName().toStdString();
    if (!names.empty())
        throw DialogError("TMainForm : acciones sin efecto: " + names);
}

void checkViewsComplete()
{
    try {
        checkStudyFrames();
        hourColumns(); // the tables view's columns, each a figure read per hour
    } catch (const std::logic_error& e) {
        throw DialogError(std::string("TMainForm : ") + e.what());
    }
    for (const ViewEntry& v : viewTable())
        if (viewIcon(v.view).isNull())
            throw DialogError(std::string("TMainForm : vista sin icono: ") + v.name);
}

} // namespace holter
