#include "platform/ui/handlerGuard.h"

#include "platform/errorText.h"
#include "platform/ui/userMessages.h"

#include <QtGlobal>

namespace holter {

HandlerGuard HandlerGuard::showing(QWidget* parent, QString unknown)
{
    HandlerGuard g;
    g.parent = parent;
    g.unknown = std::move(unknown);
    return g;
}

HandlerGuard HandlerGuard::logging(const char* where)
{
    HandlerGuard g;
    g.where = where ? where : "handler";
    return g;
}

void HandlerGuard::report(const std::exception_ptr& error) const noexcept
{
    try {
        std::string what;
        bool known = false;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = errorText(e);
            known = true;
        } catch (...) {
        }
        if (where)
            qWarning("%s: %s", where, known ? what.c_str() : "unknown error");
        else
            userMessages().showMessage(parent, known ? QString::fromStdString(what) : unknown);
    } catch (...) {
        // The report itself failed (no memory for the box): nothing is left
        // to tell, and the handler must still return.
    }
}

} // namespace holter
