#include "model/studyHandle.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "support/database.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct StudyHandleTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    std::vector<std::string> log;

    int storedStudy()
    {
        PatientData patient;
        db.addPatient(patient);
        return addStudyOf(db, patient.id, ACQUIRED_STUDY);
    }

    // Logs its going, and whether the study was still open then.
    struct Probe : IStudyAttachment {
        std::function<void()> onGo;
        explicit Probe(std::function<void()> f) : onGo(std::move(f)) {}
        ~Probe() override { onGo(); }
    };
    std::unique_ptr<Probe> probe(const char* name, int id)
    {
        return std::make_unique<Probe>(
            [this, name, id] { log.push_back(std::string(name) + (db.isStudyOpen(id) ? " open" : " closed")); });
    }
};

TEST_F(StudyHandleTest, TheAttachmentGoesBeforeTheStudyClosesOnEveryWayOut)
{
    const int id = storedStudy();
    const struct {
        const char* name;
        std::function<void(TStudyHandle&)> end;
    } cases[] = {
        {"going", [](TStudyHandle& h) { TStudyHandle gone = std::move(h); }},
        {"close", [](TStudyHandle& h) { h.close(); }},
        {"assigned over", [](TStudyHandle& h) { h = TStudyHandle(); }},
    };
    for (const auto& c : cases) {
        log.clear();
        TStudyHandle held = TStudyHandle::open(db, id);
        held.attach(probe("analyses", id));
        c.end(held);
        EXPECT_FALSE(held) << c.name;
        EXPECT_FALSE(db.isStudyOpen(id)) << c.name;
        EXPECT_EQ(log, std::vector<std::string>{"analyses open"}) << c.name;
    }
}

TEST_F(StudyHandleTest, AMoveHandsTheStudyOnWithoutClosingIt)
{
    const int id = storedStudy();
    TStudyHandle first = TStudyHandle::open(db, id);
    first.attach(probe("first", id));
    // A second attachment takes the place of the first, which goes at once.
    first.attach(probe("second", id));
    EXPECT_EQ(log, std::vector<std::string>{"first open"});
    THolterStudy* study = first.get();
    TStudyHandle second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), study);
    EXPECT_TRUE(db.isStudyOpen(id));
    second.detach();
    EXPECT_EQ(log, (std::vector<std::string>{"first open", "second open"}));
    EXPECT_TRUE(db.isStudyOpen(id));
}

TEST_F(StudyHandleTest, DiscardDeletesTheStudyAndAnUnknownNumberOpensNothing)
{
    const int id = storedStudy();
    TStudyHandle held = TStudyHandle::open(db, id);
    held.discard();
    EXPECT_FALSE(held);
    EXPECT_TRUE(studiesOf(db).empty());

    try {
        TStudyHandle::open(db, id);
        FAIL() << "opened a deleted study";
    } catch (const holter::ModelError& e) {
        EXPECT_STREQ(e.what(), "THolterDatabase::openStudy : no existe el estudio");
    }
}

} // namespace
