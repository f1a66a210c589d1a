#include "app/ui/startupCheck.h"

#include "app/ui/actionList.h"
#include "platform/errors.h"

#include <QAction>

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

} // namespace holter
