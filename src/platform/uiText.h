#pragma once
// A message of the default domain as the text a widget shows: the one
// helper the windows, views and workflows translate through.
#include "platform/i18n.h"

#include <QString>

namespace holter {

inline QString uiText(const char* msgid)
{
    return QString::fromStdString(i18n::tr(msgid));
}

} // namespace holter
