#include "platform/ui/handlerGuard.h"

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
        const char* what = nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        if (where)
            qWarning("%s: %s", where, what ? what : "unknown error");
        else
            userMessages().showMessage(parent, what ? QString::fromUtf8(what) : unknown);
    } catch (...) {
        // The report itself failed (no memory for the box): nothing is left
        // to tell, and the handler must still return.
    }
}

} // namespace holter
