// A read that fails inside a control's event handler stays inside it: the
// control logs it, names itself, and goes on (no message box from a paint).
#include "controls/CompressedEcgDisplay.h"
#include "controls/LinearEcgDisplay.h"
#include "platform/errors.h"
#include "support/memorySignal.h"
#include "support/qtApp.h"

#include <QResizeEvent>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class FailingSignal : public MemorySignal {
public:
    FailingSignal() : MemorySignal(2, 250, 4 * 4096) {}
    bool failing = false;

    int getSample(int channel, int index) override
    {
        fail();
        return MemorySignal::getSample(channel, index);
    }
    void getSamples(int channel, int start, int count, double* out) override
    {
        fail();
        MemorySignal::getSamples(channel, start, count, out);
    }
    void* loadBlock(int channel, int block) override
    {
        fail();
        return MemorySignal::loadBlock(channel, block);
    }

private:
    void fail() const
    {
        if (failing)
            throw holter::FileError("error reading file");
    }
};

std::vector<std::string>& warnings()
{
    static std::vector<std::string> texts;
    return texts;
}

} // namespace

TEST(ControlGuards, FailedReadIsLoggedAndTheControlGoesOn)
{
    testApp();
    struct Case {
        const char* warning;
        std::function<std::unique_ptr<QWidget>(TSignal*)> make;
    } cases[] = {
        {"TLinearEcgDisplay::resize: No se pudo leer el archivo",
         [](TSignal* s) {
             auto w = std::make_unique<TLinearEcgDisplay>();
             w->setSignal(s);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"TCompressedEcgDisplay::event: No se pudo leer el archivo",
         [](TSignal* s) {
             auto w = std::make_unique<TCompressedEcgDisplay>();
             w->setSignal(s);
             return std::unique_ptr<QWidget>(std::move(w));
         }},
    };
    for (const Case& c : cases) {
        FailingSignal signal;
        std::unique_ptr<QWidget> control = c.make(&signal);
        signal.failing = true;
        warnings().clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    warnings().push_back(text.toStdString());
            });
        QResizeEvent resize(QSize(400, 300), QSize(200, 150));
        const bool handled = QApplication::sendEvent(control.get(), &resize);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(handled) << c.warning;
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
    }
}
