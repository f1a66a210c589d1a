#include "app/ui/startupCheck.h"

#include "app/ui/actionList.h"
#include "platform/errors.h"

#include <QAction>

#include <algorithm>

namespace holter {

namespace {

std::string missingFrom(const std::vector<std::string>& names, const std::vector<std::string>& among)
{
    std::string out;
    for (const std::string& n : names)
        if (std::find(among.begin(), among.end(), n) == among.end())
            out += (out.empty() ? "" : ", ") + n;
    return out;
}

} // namespace

void checkActionsBound(const TActionList& actions)
{
    std::string names;
    for (const QAction* a : actions.unbound())
        names += (names.empty() ? "" : ", ") + a->objectName().toStdString();
    if (!names.empty())
        throw DialogError("TMainForm : acciones sin efecto: " + names);
}

void checkAnalysesRegistered(const std::vector<std::string>& registered, const std::vector<std::string>& read)
{
    if (const std::string missing = missingFrom(read, registered); !missing.empty())
        throw DialogError("TMDIChild : análisis no registrados: " + missing);
    if (const std::string unknown = missingFrom(registered, read); !unknown.empty())
        throw DialogError("TMDIChild : análisis que la ventana no conoce: " + unknown);
}

} // namespace holter
