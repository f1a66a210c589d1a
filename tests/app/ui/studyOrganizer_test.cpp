// The study organizer on a real database: deleting (refused while open,
// asked first), archiving and loading back under a new number, a damaged
// archive, and the enabled states of its actions.
#include "app/ui/shellFixture.h"

#include "app/ui/fOpenStudy.h"
#include "app/ui/fStudyOrganizer.h"
#include "support/acquiredStudy.h"
#include "support/modalDriver.h"
#include "support/shots.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

namespace {

// The tests run on the `ShellTest` application; each test sets `db` from `app->database()` after
// `start()`.
struct OrganizerTest : ShellTest {
    TRawFileHolterDatabase* db = nullptr;

    // A closed study of a patient "Ana" "García/López", in state acquired,
    // at a rate the workstation stores (an archive carries no other).
    int addStudy()
    {
        // The patient is renamed after the study is created. The slash in the surname appears
        // verbatim in the delete question checked later.
        THolterStudy* study = newAcquiredStudy(*db, 250, 2);
        PatientData p;
        db->findPatient(study->patientId, p);
        p.name = "Ana";
        p.surname = "García/López";
        db->updatePatient(p);
        db->saveStudy(study);
        const int id = study->id;
        // Closed before returning, so the organizer can delete it unless a test opens it again.
        db->closeStudy(study);
        return id;
    }
    // Study ids from each top-level row's `UserRole` data, in display order.
    std::vector<int> listed(TFormStudyOrganizer& d)
    {
        std::vector<int> ids;
        for (int i = 0; i < d.listStudies->topLevelItemCount(); ++i)
            ids.push_back(d.listStudies->topLevelItem(i)->data(0, Qt::UserRole).toInt());
        return ids;
    }
    void select(TFormStudyOrganizer& d, int row) { d.listStudies->setCurrentItem(d.listStudies->topLevelItem(row)); }
    // Shows the organizer modally over the main window and runs `act` inside it. It then closes
    // with `btClose`, which makes `exec` return `mrCancel`.
    void run(std::function<void(TFormStudyOrganizer&)> act)
    {
        TFormStudyOrganizer organizer(db, app->mainForm());
        ModalDriver driver;
        driver.then([&](QWidget&) {
            act(organizer);
            organizer.btClose->click();
        });
        EXPECT_EQ(organizer.exec(), mrCancel);
    }
};

} // namespace

TEST_F(OrganizerTest, DeletesOnlyClosedStudiesAndOnlyAfterYes)
{
    start();
    db = app->database();
    const int first = addStudy();
    const int second = addStudy();
    // The second study is held open, so deleting it is refused.
    THolterStudy* open = db->openStudy(second);
    // The answers go to the questions in order: the refusal asks nothing, so No answers the first
    // question about the first study and Yes the second.
    prompts.answers = {ScriptedMessages::No, ScriptedMessages::Yes};
    run([&](TFormStudyOrganizer& d) {
        EXPECT_EQ(listed(d), (std::vector<int>{first, second}));
        // With nothing selected, delete and archive-save are disabled, while loading from an
        // archive needs no selection.
        EXPECT_FALSE(d.btDelete->isEnabled());
        EXPECT_FALSE(d.ActionArchiveSave->isEnabled());
        EXPECT_TRUE(d.btArchiveLoad->isEnabled());
        select(d, 1);
        EXPECT_TRUE(d.btDelete->isEnabled());
        d.btDelete->click(); // open: refused
        select(d, 0);
        d.btDelete->click(); // No
        EXPECT_EQ(listed(d).size(), 2u);
        d.btDelete->click(); // Yes
        EXPECT_EQ(listed(d), (std::vector<int>{second}));
    });
    // Three prompts: the refusal, then the two questions.
    ASSERT_EQ(prompts.texts.size(), 3u);
    EXPECT_EQ(prompts.texts[0], "El estudio seleccionado se encuentra abierto en edición.\n"
                                "Antes de eliminarlo debe cerrar la ventana correspondiente.");
    EXPECT_EQ(prompts.kinds[1], ScriptedMessages::Question);
    // The question names the study it deletes.
    const std::string named = "asociados al estudio N° " + std::to_string(first) + " (Ana García/López, ";
    EXPECT_NE(prompts.texts[1].find(named), std::string::npos) << prompts.texts[1];
    db->closeStudy(open);
}

TEST_F(OrganizerTest, ArchivesAndLoadsBackUnderANewNumberAndSurvivesADamagedFile)
{
    start();
    db = app->database();
    const int id = addStudy();
    const QString zip = QString::fromStdString((dir.path() / "archivo.zip").string());
    const QString bad = QString::fromStdString((dir.path() / "roto.zip").string());
    std::ofstream(dir.path() / "roto.zip") << "no es un zip";
    // The chosen paths are used in order: the save and the first load use the archive, and the
    // second load uses the damaged file.
    prompts.paths = {zip, zip, bad};
    run([&](TFormStudyOrganizer& d) {
        select(d, 0);
        d.btArchiveSave->click();
        d.btArchiveLoad->click();
        // Loading the archive adds a second study. The damaged file adds none, and the count stays
        // 2.
        EXPECT_EQ(listed(d).size(), 2u);
        d.btArchiveLoad->click();
        EXPECT_EQ(listed(d).size(), 2u);
    });
    // Six prompts: the save picker, the saved notice, and for each load a picker followed by its
    // result. The recovered notice is at 3 and the error at 5.
    ASSERT_EQ(prompts.texts.size(), 6u);
    EXPECT_EQ(prompts.kinds[0], ScriptedMessages::SaveFile);
    EXPECT_EQ(prompts.texts[1], "El estudio se guardó en el archivo " + zip.toStdString());
    // The loaded study gets a number different from the one it was archived from.
    EXPECT_NE(prompts.texts[3], "Estudio recuperado con el número " + std::to_string(id));
    EXPECT_TRUE(prompts.texts[3].starts_with("Estudio recuperado con el número ")) << prompts.texts[3];
    EXPECT_TRUE(prompts.texts[5].starts_with("Error al cargar estudio de archivo: ")) << prompts.texts[5];
}

// An archive that cannot be made is told wholly in the interface's
// language: what failed, the file and why.
TEST_F(OrganizerTest, AFailedArchiveIsToldInTheInterfaceLanguage)
{
    // The language is set before `start`, so the whole interface, error texts included, comes up
    // in Portuguese.
    configureLanguage("pt");
    start();
    db = app->database();
    addStudy();
    // The folder "sem" is never created, so the zip cannot be made there.
    const std::string zip = (dir.path() / "sem" / "pasta.zip").string();
    prompts.paths = {QString::fromStdString(zip)};
    run([&](TFormStudyOrganizer& d) {
        select(d, 0);
        d.btArchiveSave->click();
    });
    // Two prompts: the path picker and the error.
    ASSERT_EQ(prompts.texts.size(), 2u);
    EXPECT_EQ(prompts.texts[1], "Erro ao salvar o estudo em arquivo: Não foi possível criar o arquivo zip (arquivo \"" +
                                    zip + "\"): o arquivo ou a pasta não existe");
}

TEST_F(OrganizerTest, ReachedFromTheMainWindowAndTheOpenStudyDialog)
{
    TMainForm& w = start();
    db = app->database();
    addStudy();
    // `updateAll` refreshes the enabled states; with a study in the database the organizer action
    // is enabled.
    w.actionList().updateAll();
    EXPECT_TRUE(w.FileOrganizer->isEnabled());
    int shown = 0;
    ModalDriver driver;
    driver.then([&](QWidget& modal) {
        ++shown;
        auto* organizer = qobject_cast<TFormStudyOrganizer*>(&modal);
        ASSERT_NE(organizer, nullptr);
        testsupport::saveShot(modal, modal.objectName());
        organizer->btClose->click();
    });
    w.FileOrganizer->trigger();
    EXPECT_EQ(shown, 1);

    // The open-study dialog's own button shows it too.
    ModalDriver again;
    again.then([&](QWidget& modal) {
        auto* open = qobject_cast<TFormOpenStudy*>(&modal);
        ASSERT_NE(open, nullptr);
        // Clicked after this step returns, so the organizer opens over the open-study dialog as
        // the driver's next modal.
        QTimer::singleShot(0, open->btOrganizer, &QPushButton::click);
    });
    again.then([&](QWidget& modal) {
        auto* organizer = qobject_cast<TFormStudyOrganizer*>(&modal);
        ASSERT_NE(organizer, nullptr);
        organizer->btClose->click();
    });
    // Once the organizer closes, the open-study dialog is the modal again; rejecting it ends
    // `FileOpen` without opening a study.
    again.then([&](QWidget& modal) {
        ASSERT_NE(qobject_cast<TFormOpenStudy*>(&modal), nullptr);
        static_cast<QDialog&>(modal).reject();
    });
    w.FileOpen->trigger();
    EXPECT_EQ(again.pending(), 0u);
}
