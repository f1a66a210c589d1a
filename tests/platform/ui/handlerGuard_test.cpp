// The one guard of slots and event handlers: where an error goes under each
// policy, and that nothing leaves it, not even a failing report.
#include "platform/ui/handlerGuard.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using holter::guarded;
using holter::HandlerGuard;

namespace {

// Collects the warnings logged while it lives.
struct LoggedWarnings {
    LoggedWarnings()
    {
        current() = this;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                current()->texts.push_back(text.toStdString());
        });
    }
    ~LoggedWarnings()
    {
        qInstallMessageHandler(previous);
        current() = nullptr;
    }
    static LoggedWarnings*& current()
    {
        static LoggedWarnings* c = nullptr;
        return c;
    }
    std::vector<std::string> texts;
    QtMessageHandler previous = nullptr;
};

} // namespace

TEST(HandlerGuard, ShowingAndLoggingPolicies)
{
    struct Case {
        const char* what;
        bool logging;
        bool standard; // a std::exception, or something else thrown
        std::vector<std::string> shown;
        std::vector<std::string> logged;
    } cases[] = {
        {"shown error", false, true, {"disco lleno"}, {}},
        {"shown unknown", false, false, {"Error no especificado"}, {}},
        {"logged error", true, true, {}, {"TStrip::wheel: disco lleno"}},
        {"logged unknown", true, false, {}, {"TStrip::wheel: unknown error"}},
    };
    for (const Case& c : cases) {
        ScriptedMessages messages;
        LoggedWarnings warnings;
        const HandlerGuard guard = c.logging ? HandlerGuard::logging("TStrip::wheel")
                                             : HandlerGuard::showing(nullptr, "Error no especificado");
        bool after = false;
        guarded(guard, [&] {
            if (c.standard)
                throw std::runtime_error("disco lleno");
            throw 42;
            after = true;
        });
        EXPECT_FALSE(after) << c.what;
        EXPECT_EQ(messages.texts, c.shown) << c.what;
        EXPECT_EQ(warnings.texts, c.logged) << c.what;
        // An answering handler (QWidget::event) gives its fallback.
        EXPECT_TRUE(guarded(guard, []() -> bool { throw std::runtime_error("x"); }, true)) << c.what;
        EXPECT_FALSE(guarded(guard, [] { return false; }, true)) << c.what;
    }
}

// A handler without an error runs through, and nothing is reported.
TEST(HandlerGuard, QuietWithoutAnError)
{
    ScriptedMessages messages;
    LoggedWarnings warnings;
    int runs = 0;
    guarded(HandlerGuard::showing(nullptr, "?"), [&] { ++runs; });
    guarded(HandlerGuard::logging("TStrip::resize"), [&] { ++runs; });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_TRUE(warnings.texts.empty());
}

// A report that fails in turn (no memory for the box) must still not let
// anything out of the handler; the guard is noexcept, so an escape would end
// this binary here.
TEST(HandlerGuard, FailingReportStaysInside)
{
    struct Failing : ScriptedMessages {
        void showMessage(QWidget*, const QString&) override { throw std::bad_alloc(); }
    } messages;
    int ran = 0;
    guarded(HandlerGuard::showing(nullptr, "?"), [&] {
        ++ran;
        throw std::runtime_error("x");
    });
    EXPECT_EQ(ran, 1);
}
