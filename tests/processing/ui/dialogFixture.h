#pragma once
// Dialog tests: a database with synthetic studies, and the messages the
// dialogs show recorded instead of message boxes.
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "support/acquiredStudy.h"
#include "support/database.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"

#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct DialogTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    ScriptedMessages messages;

    // A regular rhythm of `seconds` at `rate` on two channels.
    THolterStudy* newStudy(int rate, double seconds, const std::string& date = "20260101103000")
    {
        return newAcquiredStudy(db, rate, seconds, date);
    }

    // Runs `script` once the dialog's event loop is running.
    static void whenShown(std::function<void()> script)
    {
        testApp();
        QTimer::singleShot(0, std::move(script));
    }
};
