/*
 * Tests the conclusion frame: text typed with bold, italic, underline and a chosen font is saved
 * as RTF in the study's "conclusion" property, read back, and drawn through the report's RTF
 * renderer. They also cover the predefined texts kept in settings and what happens when a study
 * window with unsaved edits closes. ConclusionTest copies the fixture database into a temporary
 * folder and opens the processed study; newFrame builds a frame on it. SwitchableDatabase makes
 * saves fail on demand, and ScriptedMessages answers the prompts. Frames and windows must be
 * dropped before their study is closed or reopened.
 */
#include "views/ui/frConclusion.h"

#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "platform/rtf/TRTFRenderer.h"
#include "platform/rtf/rtfDocument.h"
#include "platform/rtf/rtfTextDocument.h"
#include "platform/settings.h"
#include "platform/cp1252.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/shots.h"
#include "support/studyFixture.h"
#include "support/studyWindowServices.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"
#include "views/predefinedTexts.h"
#include "views/ui/ChildWin.h"

#include <QListWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A database whose saveStudy throws a FileError while failSaves is set, so tests can see how the
// frame and window handle a refused save.
class SwitchableDatabase : public TRawFileHolterDatabase {
public:
    using TRawFileHolterDatabase::TRawFileHolterDatabase;
    void saveStudy(THolterStudy* study) override
    {
        // The throw comes before the base call, so the base class writes nothing for a save that
        // is made to fail.
        if (failSaves)
            throw holter::FileError("No se pudo escribir el estudio");
        TRawFileHolterDatabase::saveStudy(study);
    }
    bool failSaves = false;
};

// Records what the report's rich text draws, with its face: "Arial-Bold[x]".
class FaceCanvas : public holter::rtf::IRTFCanvas {
public:
    std::string drawn;
    // Each character counts as one unit of width, so line breaks depend only on character counts
    // and not on real font metrics.
    double textWidth(const holter::rtf::TRTFTextAttributes&, std::u32string_view t) override { return t.size(); }
    int measureText(const holter::rtf::TRTFTextAttributes&, std::u32string_view t, double w) override
    {
        // Returns how many characters fit in width w, capped at the text's length; for example, 10
        // characters with w = 4.5 give 4.
        return static_cast<int>(std::min<double>(t.size(), w));
    }
    // Only the face name is kept; showText labels each piece it records with it.
    void setFont(const holter::rtf::TRTFTextAttributes& a) override { face = std::string(a.faceName()); }
    void beginText(double, double) override {}
    void showText(std::u32string_view t) override
    {
        // An empty piece adds nothing, so it neither leaves an empty "face[]" nor breaks the
        // joining of the pieces around it.
        if (t.empty())
            return;
        // Pieces of one face join up: the reader splits at every \'hh.
        if (face == lastFace && !drawn.empty() && drawn.back() == ']')
            drawn.pop_back();
        else
            drawn += face + "[";
        drawn += holter::text::unicodeToUtf8(t) + "]";
        lastFace = face;
    }
    void moveToNextLine() override
    {
        // The slash marks a line end; tests cut the record at the first one to read only the first
        // line.
        drawn += "/";
        // Clearing lastFace makes the first piece of the next line open a new face marker instead
        // of joining the previous line's text.
        lastFace.clear();
    }
    void endText() override {}

private:
    std::string face;
    std::string lastFace;
};

// Shared fixture: each test works on a private copy of the study database and a user settings file
// in a temporary folder.
class ConclusionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        // Copying the database keeps saves made by a test out of the fixture files.
        paths = fixture::copyStudyDatabase(dir.path());
        db = std::make_unique<SwitchableDatabase>(paths.folder, paths.settings);
        services = std::make_unique<testsupport::StudyWindowServices>(*db, dir.path() / "user.ini");
        // settings points into services, so it stays valid only while services lives.
        settings = &services->settings;
        study = db->openStudy(fixture::kProcessedStudy);
        ASSERT_NE(study, nullptr);
    }
    void TearDown() override
    {
        // The window and frame go first because they hold the study pointer; the study is closed
        // only if still open, since closing a window after a Yes or No answer has already closed
        // it.
        window.reset();
        frame.reset();
        if (study && db->isStudyOpen(fixture::kProcessedStudy))
            db->closeStudy(study);
    }
    // Each call replaces any earlier frame, so a reference returned earlier stops being valid.
    TFrameConclusion& newFrame()
    {
        frame = std::make_unique<TFrameConclusion>(nullptr, *db, *settings);
        frame->resize(700, 500);
        // The frame is sized before it gets the study, so its contents are laid out at the test's
        // size.
        frame->setStudy(study);
        return *frame;
    }
    // Types `text` at the end of the editor, bold when asked.
    static void type(TFrameConclusion& f, const QString& text, bool bold = false)
    {
        QTextCursor c = f.richEditText->textCursor();
        c.movePosition(QTextCursor::End);
        f.richEditText->setTextCursor(c);
        // trigger toggles the bold action, so it is fired only when its state differs from the
        // wanted one; otherwise the text would get the opposite weight.
        if (f.ActionBold->isChecked() != bold)
            f.ActionBold->trigger();
        f.richEditText->insertPlainText(text);
    }
    // Closing and reopening makes the properties come back from the files rather than from memory;
    // callers drop the frame first.
    void reopen()
    {
        db->closeStudy(study);
        study = db->openStudy(fixture::kProcessedStudy);
        ASSERT_NE(study, nullptr);
    }

    ScopedTypeLabels labels;
    TempDir dir;
    fixture::StudyDatabase paths;
    std::unique_ptr<SwitchableDatabase> db;
    std::unique_ptr<testsupport::StudyWindowServices> services;
    holter::Settings* settings = nullptr;
    THolterStudy* study = nullptr;
    std::unique_ptr<TFrameConclusion> frame;
    std::unique_ptr<TMDIChild> window;
};

} // namespace

TEST_F(ConclusionTest, SavesFormattedTextThatReadsBackAndPrintsAsShown)
{
    // With no stored conclusion, the frame must open empty, with nothing to save or undo.
    study->properties.erase("conclusion");
    TFrameConclusion& f = newFrame();
    EXPECT_TRUE(f.richEditText->document()->isEmpty());
    EXPECT_FALSE(f.ActionSave->isEnabled());
    EXPECT_FALSE(f.ActionUndo->isEnabled());

    type(f, QStringLiteral("Ritmo "));
    EXPECT_TRUE(f.ActionSave->isEnabled());
    EXPECT_TRUE(f.ActionUndo->isEnabled());
    type(f, QStringLiteral("sinusal"), true);
    EXPECT_TRUE(f.ActionBold->isChecked());
    type(f, QStringLiteral(" normal, café"), false);
    EXPECT_FALSE(f.ActionBold->isChecked());
    // Italic and underline on a selection, then the chosen font on it.
    QTextCursor c = f.richEditText->textCursor();
    // Selects "Ritmo", the first five characters, for the italic, underline and font changes
    // below.
    c.setPosition(0);
    c.setPosition(5, QTextCursor::KeepAnchor);
    f.richEditText->setTextCursor(c);
    EXPECT_TRUE(f.ActionCopy->isEnabled());
    EXPECT_TRUE(f.ActionCut->isEnabled());
    f.ActionItalic->trigger();
    f.ActionUnderline->trigger();
    EXPECT_TRUE(f.ActionItalic->isChecked());
    ScriptedMessages prompts;
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(16);
    big.setItalic(true);
    big.setUnderline(true);
    prompts.fonts.push_back(big);
    f.ToolButton5->click();
    // Exactly one prompt, a font dialog, must have been shown; it returns the scripted DejaVu
    // Serif font.
    ASSERT_EQ(prompts.kinds, std::vector<ScriptedMessages::Kind>{ScriptedMessages::Font});

    // Long enough that a record cut at 2000 characters would break it.
    c.movePosition(QTextCursor::End);
    f.richEditText->setTextCursor(c);
    // The tab survives the round trip; the renderer's first line shows it as a run of spaces
    // before "Fin".
    type(f, QStringLiteral("\tFin"));
    // Sixty appended lines push the stored RTF past 2000 characters.
    for (int i = 0; i < 60; ++i)
        f.richEditText->append(QStringLiteral("Línea %1 de la conclusión, con € y ñ.").arg(i));
    f.ActionSave->trigger();
    // A successful save leaves nothing to save, so the action turns off.
    EXPECT_FALSE(f.ActionSave->isEnabled());
    const std::string stored = study->properties.at("conclusion");
    EXPECT_GT(stored.size(), 2000u);
    EXPECT_EQ(stored.rfind("{\\rtf1\\ansi", 0), 0u);
    // Toggles, not groups: the report keeps a group's formatting after it.
    EXPECT_NE(stored.find("\\b sinusal\\b0"), std::string::npos) << stored.substr(0, 400);

    const QString shown = f.richEditText->toPlainText();
    const holter::rtf::RtfDocument before = holter::rtf::fromTextDocument(*f.richEditText->document());
    // The frame is dropped before reopen because it still points at the study that reopen closes.
    frame.reset();
    reopen();
    EXPECT_EQ(study->properties.at("conclusion"), stored);
    TFrameConclusion& again = newFrame();
    EXPECT_EQ(again.richEditText->toPlainText(), shown);
    // Formatting must survive, not only the text: the document models before and after the reload
    // must be equal.
    EXPECT_EQ(holter::rtf::fromTextDocument(*again.richEditText->document()), before);
    EXPECT_FALSE(again.ActionSave->isEnabled());
    QTextCursor first = again.richEditText->textCursor();
    // Position 2 lies inside "Ritmo", so the character format there shows the italic, underline
    // and family that were applied.
    first.setPosition(2);
    again.richEditText->setTextCursor(first);
    EXPECT_TRUE(again.ActionItalic->isChecked());
    EXPECT_TRUE(again.ActionUnderline->isChecked());
    EXPECT_EQ(again.richEditText->currentCharFormat().font().family(), QStringLiteral("DejaVu Serif"));

    // What the report draws of the first line: the faces the editor shows.
    FaceCanvas canvas;
    holter::rtf::TRTFRenderer(stored, canvas, 0, 0, 100000, 1).execute();
    // Only the first line is compared; the bold and italic runs come out as separate faces, and
    // the accented é stays inside the same Arial run.
    EXPECT_EQ(canvas.drawn.substr(0, canvas.drawn.find('/')),
              "Arial-Italic[Ritmo]Arial[ ]Arial-Bold[sinusal]Arial[ normal, café        Fin]");
}

TEST_F(ConclusionTest, ANonRtfConclusionLoadsAsPlainTextAndUndoAndClipboardWork)
{
    study->properties["conclusion"] = "Sin hallazgos\nControl en un año";
    TFrameConclusion& f = newFrame();
    // Text that does not start as RTF is shown as it is, with its line break kept.
    EXPECT_EQ(f.richEditText->toPlainText(), QStringLiteral("Sin hallazgos\nControl en un año"));
    // Loading is not an edit, so there is nothing to undo yet.
    EXPECT_FALSE(f.ActionUndo->isEnabled());
    QTextCursor c = f.richEditText->textCursor();
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    f.richEditText->setTextCursor(c);
    // Cutting "Sin" leaves the text starting with " hal" and turns on Save.
    f.ActionCut->trigger();
    EXPECT_EQ(f.richEditText->toPlainText().left(4), QStringLiteral(" hal"));
    EXPECT_TRUE(f.ActionSave->isEnabled());
    c = f.richEditText->textCursor();
    c.movePosition(QTextCursor::End);
    f.richEditText->setTextCursor(c);
    f.ActionPaste->trigger();
    EXPECT_TRUE(f.richEditText->toPlainText().endsWith(QStringLiteral("añoSin")));
    // The first undo takes back the paste and the second takes back the cut, restoring the loaded
    // text.
    f.ActionUndo->trigger();
    f.ActionUndo->trigger();
    EXPECT_EQ(f.richEditText->toPlainText(), QStringLiteral("Sin hallazgos\nControl en un año"));
}

TEST_F(ConclusionTest, PredefinedTextsLoadSkippingEmptiesAndStoreTheWholeList)
{
    // The count is 3: entry 1 is empty and is skipped, so the list has 2 items; entry 3 lies past
    // the count and is never read.
    settings->setValue("FrameConclusion/PredefinedTextCount", "3");
    settings->setValue("FrameConclusion/PredefinedText0", "Ritmo sinusal");
    settings->setValue("FrameConclusion/PredefinedText1", "");
    settings->setValue("FrameConclusion/PredefinedText2", "Sin pausas");
    settings->setValue("FrameConclusion/PredefinedText3", "ignorado");
    TFrameConclusion& f = newFrame();
    ASSERT_EQ(f.listPredefinedText->count(), 2);
    EXPECT_FALSE(f.ActionTextInsert->isEnabled());
    EXPECT_FALSE(f.ActionTextEdit->isEnabled());

    // Nothing selected: a double click or insert adds nothing.
    f.ActionTextInsert->trigger();
    EXPECT_TRUE(f.richEditText->document()->isEmpty());

    ScriptedMessages prompts;
    f.listPredefinedText->setCurrentRow(1);
    EXPECT_TRUE(f.ActionTextEdit->isEnabled());
    prompts.inputs.push_back(QStringLiteral("Sin pausas significativas"));
    // Row 1 is settings entry 2 ("Sin pausas"), because the empty entry was skipped; the edit
    // rewrites the whole list, so the count becomes 2.
    f.ActionTextEdit->trigger();
    EXPECT_EQ(settings->value("FrameConclusion/PredefinedTextCount"), "2");
    EXPECT_EQ(settings->value("FrameConclusion/PredefinedText1"), "Sin pausas significativas");
    // Entry 2 now lies past the new count and is left in the file but not read.
    EXPECT_EQ(settings->value("FrameConclusion/PredefinedText2"), "Sin pausas"); // left, ignored

    // Inserting appends lines of their own, in order, to an empty editor.
    f.listPredefinedText->setCurrentRow(0);
    f.ActionTextInsert->trigger();
    f.listPredefinedText->setCurrentRow(1);
    f.ActionTextInsert->trigger();
    EXPECT_EQ(f.richEditText->toPlainText(), QStringLiteral("Ritmo sinusal\nSin pausas significativas"));
    EXPECT_TRUE(f.ActionSave->isEnabled());

    // New: Cancel and an empty answer change nothing, blanks count.
    prompts.inputs.push_back(std::nullopt);
    prompts.inputs.push_back(QString());
    prompts.inputs.push_back(QStringLiteral("  "));
    for (int i = 0; i < 3; ++i)
        f.ActionTextNew->trigger();
    EXPECT_EQ(f.listPredefinedText->count(), 3);
    EXPECT_EQ(prompts.texts.back(), "Nuevo texto predefinido");

    // The caret's line, blanks kept; a blank line adds nothing.
    f.richEditText->append(QStringLiteral("   Control en 6 meses"));
    f.richEditText->append(QStringLiteral(" \t "));
    QTextCursor c = f.richEditText->textCursor();
    c.movePosition(QTextCursor::End);
    f.richEditText->setTextCursor(c);
    // The caret is on the final blank line, so nothing is added.
    f.ActionAddToPredefined->trigger();
    EXPECT_EQ(f.listPredefinedText->count(), 3);
    c.movePosition(QTextCursor::PreviousBlock);
    f.richEditText->setTextCursor(c);
    f.ActionAddToPredefined->trigger();
    // The line above, with its leading blanks, becomes the fourth entry.
    ASSERT_EQ(f.listPredefinedText->count(), 4);
    EXPECT_EQ(f.listPredefinedText->item(3)->text(), QStringLiteral("   Control en 6 meses"));

    // Delete: at once, nothing selected afterwards.
    f.listPredefinedText->setCurrentRow(2);
    // Row 2 is the "  " entry; the entries after it move up, so settings entry 2 becomes "
    // Control en 6 meses".
    f.ActionTextDelete->trigger();
    EXPECT_EQ(settings->value("FrameConclusion/PredefinedTextCount"), "3");
    EXPECT_EQ(settings->value("FrameConclusion/PredefinedText2"), "   Control en 6 meses");
    EXPECT_FALSE(f.ActionTextDelete->isEnabled());
    EXPECT_EQ(holter::loadPredefinedTexts(*settings).size(), 3);

    testsupport::saveShot(f, QStringLiteral("FrameConclusion"));
}

TEST_F(ConclusionTest, ClosingTheWindowAsksAboutUnsavedEdits)
{
    settings->setValue("FrameConclusion/PredefinedTextCount", "2");
    settings->setValue("FrameConclusion/PredefinedText0", "Ritmo sinusal durante todo el registro.");
    settings->setValue("FrameConclusion/PredefinedText1", "Extrasístoles ventriculares aisladas.");
    window = std::make_unique<TMDIChild>(services->context);
    window->setStudy(TStudyHandle(*db, study));
    window->resize(1000, 700);
    window->showView("conclusion");
    auto* f = dynamic_cast<TFrameConclusion*>(window->frame(holter::View::Conclusion));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->listPredefinedText->count(), 2);
    f->richEditText->clear();
    type(*f, QStringLiteral("Estudio normal"), true);
    f->richEditText->append(QStringLiteral("Sin arritmias"));
    type(*f, QStringLiteral(" significativas."), false);
    testsupport::saveShot(*window, QStringLiteral("StudyWindowConclusion"));

    ScriptedMessages prompts;
    // Esc cancels: the window stays with its study and edits, unsaved; the
    // question names the study.
    const std::string question = "¿Guardar las conclusiones del estudio N° " +
                                 std::to_string(fixture::kProcessedStudy) + " (María García)?";
    // With no scripted answer the question is answered as Esc, so close is refused and the study
    // stays open.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{question}));
    EXPECT_TRUE(db->isStudyOpen(fixture::kProcessedStudy));
    EXPECT_TRUE(f->ActionSave->isEnabled());

    // A failed save keeps the window open, with its study and edits.
    const std::string refused =
        "No se pudieron guardar las conclusiones del estudio " + std::to_string(fixture::kProcessedStudy)
        + ": no se pudo escribir el estudio. El estudio quedó como estaba, con las conclusiones guardadas antes; el "
          "texto editado sigue en pantalla sin guardar.";
    prompts.texts.clear();
    db->failSaves = true;
    prompts.answers = {holter::IUserMessages::Yes};
    // Yes tries to save; the failing save shows a second message and the window still refuses to
    // close.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{question, refused}));
    EXPECT_TRUE(db->isStudyOpen(fixture::kProcessedStudy));
    EXPECT_TRUE(f->ActionSave->isEnabled());

    // Yes saves and closes.
    db->failSaves = false;
    prompts.answers = {holter::IUserMessages::Yes};
    // With saves working again, Yes stores the edits, closes the window and closes the study too.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(db->isStudyOpen(fixture::kProcessedStudy));
    study = db->openStudy(fixture::kProcessedStudy);
    // The stored RTF is read back as plain text: the bold run and the appended line join into the
    // two lines that were typed.
    EXPECT_EQ(holter::rtf::readRtf(study->properties.at("conclusion")).plainText(),
              QStringLiteral("Estudio normal\nSin arritmias significativas."));
}

// A save the disk refused is told; the report goes on printing the stored
// conclusion and the editor keeps the edit, still to be saved.
TEST_F(ConclusionTest, AConclusionTheDiskRefusedIsNotPrinted)
{
    study->properties["conclusion"] = "Previa";
    TFrameConclusion& f = newFrame();
    type(f, QStringLiteral(" cambiada"));
    ScriptedMessages prompts;
    db->failSaves = true;
    f.ActionSave->trigger();
    // What was not stored, that the study is as it was, and why.
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_TRUE(prompts.texts[0].starts_with("No se pudieron guardar las conclusiones del estudio "
                                             + std::to_string(study->id) + ": no se pudo escribir el estudio. El "
                                             "estudio quedó como estaba"))
        << prompts.texts[0];
    // The study's in-memory property still holds the old text after the failed save.
    EXPECT_EQ(study->properties["conclusion"], "Previa");
    EXPECT_TRUE(f.ActionSave->isEnabled());
    EXPECT_EQ(f.richEditText->toPlainText(), QStringLiteral("Previa cambiada"));
}

TEST_F(ConclusionTest, NoOnTheQuestionClosesWithoutSaving)
{
    study->properties["conclusion"] = "Previa";
    window = std::make_unique<TMDIChild>(services->context);
    window->setStudy(TStudyHandle(*db, study));
    auto* f = dynamic_cast<TFrameConclusion*>(window->frame(holter::View::Conclusion));
    ASSERT_NE(f, nullptr);
    type(*f, QStringLiteral(" cambiada"));
    ScriptedMessages prompts;
    prompts.answers.push_back(holter::IUserMessages::No);
    EXPECT_TRUE(window->close());
    // Only one question is asked, and answering No closes the window without a save.
    EXPECT_EQ(prompts.kinds, std::vector<ScriptedMessages::Kind>{ScriptedMessages::Question});
    study = db->openStudy(fixture::kProcessedStudy);
    // After reopening, the stored conclusion does not include the unsaved edit.
    EXPECT_NE(study->properties["conclusion"], "Previa cambiada");
}
