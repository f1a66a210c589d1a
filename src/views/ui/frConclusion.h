#pragma once
// The conclusion view: the study's conclusion as formatted text, saved as
// RTF into the study's "conclusion" property, with a list of predefined
// texts kept in the user's settings.
#include "views/ui/studyFrame.h"

class QAction;
class QListWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class THolterDatabase;

namespace holter {
class Settings;
}

class TFrameConclusion : public TStudyFrame {
    Q_OBJECT
public:
    // The conclusion is saved into the study through `database`; the
    // predefined texts live in `settings`.
    TFrameConclusion(QWidget* owner, THolterDatabase& database, holter::Settings& settings);

    void setStudy(THolterStudy* study) override;
    // Asks about unsaved edits: Yes saves them, No drops them (the editor
    // shows the stored conclusion again, the one the report prints), Cancel
    // goes back to them. False after Cancel or a failed save.
    bool queryClose() override;

    void loadPredefinedTexts();
    void savePredefinedTexts();

    // The action handlers.
    void ActionSaveExecute();
    void ActionTextInsertExecute();
    void ActionTextNewExecute();
    void ActionTextEditExecute();
    void ActionTextDeleteExecute();
    void ActionAddToPredefinedExecute();
    void ToolButton5Click();

    THolterStudy* study = nullptr;

    QToolBar* ToolBar1 = nullptr;
    QTextEdit* richEditText = nullptr;
    QListWidget* listPredefinedText = nullptr;
    QToolButton* ToolButton5 = nullptr;

    QAction* ActionBold = nullptr;
    QAction* ActionItalic = nullptr;
    QAction* ActionUnderline = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionCut = nullptr;
    QAction* ActionPaste = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionSave = nullptr;
    QAction* ActionTextInsert = nullptr;
    QAction* ActionTextNew = nullptr;
    QAction* ActionTextEdit = nullptr;
    QAction* ActionTextDelete = nullptr;
    QAction* ActionAddToPredefined = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THolterDatabase& database;
    holter::Settings& settings;

    // The study's stored conclusion into the editor, unmodified.
    void loadConclusion();
    void richEditTextSelectionChange();
    void updateActions();
    void toggleStyle(QAction* action, void (*apply)(class QTextCharFormat&, bool));
    template <class Handler>
    void guarded(Handler&& handler);
};
