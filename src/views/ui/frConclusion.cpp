#include "views/ui/frConclusion.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "platform/rtf/rtfDocument.h"
#include "platform/rtf/rtfTextDocument.h"
#include "platform/ui/formHelpers.h"
#include "platform/ui/handlerGuard.h"
#include "platform/ui/userMessages.h"
#include "platform/uiText.h"
#include "views/predefinedTexts.h"
#include "views/studyClose.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace {

using holter::uiText;

void setBold(QTextCharFormat& f, bool on)
{
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
}
void setItalic(QTextCharFormat& f, bool on)
{
    f.setFontItalic(on);
}
void setUnderline(QTextCharFormat& f, bool on)
{
    f.setFontUnderline(on);
}

} // namespace

template <class Handler>
void TFrameConclusion::guarded(Handler&& handler)
{
    holter::guarded(holter::HandlerGuard::showing(this, uiText("Error no especificado")), std::forward<Handler>(handler));
    updateActions();
}

TFrameConclusion::TFrameConclusion(QWidget* owner, THolterDatabase& database, holter::Settings& settings)
    : TStudyFrame(owner), database(database), settings(settings)
{
    auto make = [this](QAction*& a, const char* caption, const char* hint) {
        a = new QAction(uiText(caption), this);
        a->setToolTip(uiText(hint ? hint : caption));
        a->setStatusTip(a->toolTip());
    };
    using holter::i18n::textId;
    make(ActionBold, textId("Negrita"), nullptr);
    make(ActionItalic, textId("Itálica"), nullptr);
    make(ActionUnderline, textId("Subrayado"), nullptr);
    make(ActionCopy, textId("Copiar"), nullptr);
    make(ActionCut, textId("Cortar"), nullptr);
    make(ActionPaste, textId("Pegar"), nullptr);
    make(ActionUndo, textId("Deshacer"), nullptr);
    make(ActionSave, textId("Guardar"), nullptr);
    make(ActionTextInsert, textId("Insertar"), textId("Insertar texto en las conclusiones"));
    make(ActionTextNew, textId("Nuevo"), textId("Nueva texto predefinido"));
    make(ActionTextEdit, textId("Editar"), textId("Modificar el texto predefinido"));
    make(ActionTextDelete, textId("Eliminar"), textId("Eliminar el texto predefinido"));
    make(ActionAddToPredefined, textId("Agregar línea como texto predefinido"), nullptr);
    ActionBold->setObjectName(QStringLiteral("ActionBold"));
    ActionItalic->setObjectName(QStringLiteral("ActionItalic"));
    ActionUnderline->setObjectName(QStringLiteral("ActionUnderline"));
    ActionBold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    ActionItalic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ActionUnderline->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    for (QAction* a : {ActionBold, ActionItalic, ActionUnderline}) {
        a->setCheckable(true);
        // The editor's event filter runs these keys; nothing else may.
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    // The full caption stays on the tip; the button needs less room.
    ActionAddToPredefined->setIconText(QStringLiteral("+ ") + uiText("Texto predefinido"));
    QFont styled = font();
    styled.setBold(true);
    ActionBold->setFont(styled);
    styled = font();
    styled.setItalic(true);
    ActionItalic->setFont(styled);
    styled = font();
    styled.setUnderline(true);
    ActionUnderline->setFont(styled);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setFixedHeight(29);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(ActionBold);
    ToolBar1->addAction(ActionItalic);
    ToolBar1->addAction(ActionUnderline);
    ToolButton5 = new QToolButton(ToolBar1);
    ToolButton5->setText(uiText("Fuente"));
    ToolBar1->addWidget(ToolButton5);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionCopy);
    ToolBar1->addAction(ActionCut);
    ToolBar1->addAction(ActionPaste);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionUndo);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionSave);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ActionAddToPredefined);

    richEditText = new QTextEdit(this);
    richEditText->setObjectName(QStringLiteral("richEditText"));
    richEditText->setAcceptRichText(true);
    richEditText->setTabChangesFocus(false);
    richEditText->setLineWrapMode(QTextEdit::WidgetWidth);
    richEditText->installEventFilter(this);
    QFont editorFont = QApplication::font();
    editorFont.setPixelSize(13);
    richEditText->document()->setDefaultFont(editorFont);

    auto* panelPredefinedText = new QWidget(this);
    auto* label = new QLabel(uiText("Texto predefinido"), panelPredefinedText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(label);
    for (QAction* a : {ActionTextInsert, ActionTextNew, ActionTextEdit, ActionTextDelete}) {
        auto* b = new QToolButton(panelPredefinedText);
        b->setDefaultAction(a);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    listPredefinedText = new QListWidget(panelPredefinedText);
    listPredefinedText->setObjectName(QStringLiteral("listPredefinedText"));
    listPredefinedText->setContextMenuPolicy(Qt::ActionsContextMenu);
    listPredefinedText->addActions({ActionTextInsert, ActionTextNew, ActionTextEdit, ActionTextDelete});
    auto* panelLayout = new QVBoxLayout(panelPredefinedText);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addLayout(buttons);
    panelLayout->addWidget(listPredefinedText);

    auto* Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(richEditText);
    Splitter1->addWidget(panelPredefinedText);
    panelPredefinedText->setMinimumHeight(100);
    richEditText->setMinimumHeight(100);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({400, 153});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Splitter1, 1);

    auto on = [this](QAction* a, void (TFrameConclusion::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    connect(ActionBold, &QAction::triggered, this, [this] { toggleStyle(ActionBold, setBold); });
    connect(ActionItalic, &QAction::triggered, this, [this] { toggleStyle(ActionItalic, setItalic); });
    connect(ActionUnderline, &QAction::triggered, this, [this] { toggleStyle(ActionUnderline, setUnderline); });
    connect(ActionCopy, &QAction::triggered, richEditText, &QTextEdit::copy);
    connect(ActionCut, &QAction::triggered, richEditText, &QTextEdit::cut);
    connect(ActionPaste, &QAction::triggered, richEditText, &QTextEdit::paste);
    connect(ActionUndo, &QAction::triggered, richEditText, &QTextEdit::undo);
    on(ActionSave, &TFrameConclusion::ActionSaveExecute);
    on(ActionTextInsert, &TFrameConclusion::ActionTextInsertExecute);
    on(ActionTextNew, &TFrameConclusion::ActionTextNewExecute);
    on(ActionTextEdit, &TFrameConclusion::ActionTextEditExecute);
    on(ActionTextDelete, &TFrameConclusion::ActionTextDeleteExecute);
    on(ActionAddToPredefined, &TFrameConclusion::ActionAddToPredefinedExecute);
    connect(ToolButton5, &QToolButton::clicked, this, [this] { guarded([this] { ToolButton5Click(); }); });
    connect(listPredefinedText, &QListWidget::itemDoubleClicked, this, [this] { ActionTextInsert->trigger(); });
    connect(listPredefinedText, &QListWidget::itemSelectionChanged, this, [this] { updateActions(); });
    connect(richEditText, &QTextEdit::currentCharFormatChanged, this, [this] { richEditTextSelectionChange(); });
    connect(richEditText, &QTextEdit::selectionChanged, this, [this] { updateActions(); });
    connect(richEditText, &QTextEdit::undoAvailable, this, [this] { updateActions(); });
    connect(richEditText->document(), &QTextDocument::modificationChanged, this, [this] { updateActions(); });

    guarded([this] { loadPredefinedTexts(); });
}

void TFrameConclusion::setStudy(THolterStudy* s)
{
    study = s;
    loadConclusion();
}

void TFrameConclusion::loadConclusion()
{
    richEditText->clear();
    if (study) {
        auto it = study->properties.find("conclusion");
        if (it != study->properties.end() && !it->second.empty())
            holter::rtf::toTextDocument(holter::rtf::readRtf(it->second), *richEditText->document());
    }
    richEditText->document()->clearUndoRedoStacks();
    richEditText->document()->setModified(false);
    richEditTextSelectionChange();
}

void TFrameConclusion::updateActions()
{
    const bool selection = richEditText->textCursor().hasSelection();
    ActionCopy->setEnabled(selection);
    ActionCut->setEnabled(selection);
    ActionUndo->setEnabled(richEditText->document()->isUndoAvailable());
    ActionSave->setEnabled(richEditText->document()->isModified());
    const bool item = listPredefinedText->currentItem() && listPredefinedText->currentItem()->isSelected();
    ActionTextInsert->setEnabled(item);
    ActionTextEdit->setEnabled(item);
    ActionTextDelete->setEnabled(item);
}

void TFrameConclusion::richEditTextSelectionChange()
{
    const QTextCharFormat f = richEditText->currentCharFormat();
    ActionBold->setChecked(f.fontWeight() >= QFont::Bold);
    ActionItalic->setChecked(f.fontItalic());
    ActionUnderline->setChecked(f.fontUnderline());
    updateActions();
}

void TFrameConclusion::toggleStyle(QAction* action, void (*apply)(QTextCharFormat&, bool))
{
    // The action's check state has flipped already; it says what to apply.
    QTextCharFormat f;
    apply(f, action->isChecked());
    richEditText->mergeCurrentCharFormat(f);
    richEditText->setFocus();
    richEditTextSelectionChange();
}

bool TFrameConclusion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != richEditText || (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress))
        return TStudyFrame::eventFilter(watched, event);
    // The editor's style keys come before the workstation's commands
    // (Ctrl+I prints the report elsewhere).
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    for (QAction* a : {ActionBold, ActionItalic, ActionUnderline}) {
        if (a->shortcut() != pressed)
            continue;
        event->accept();
        if (event->type() == QEvent::KeyPress)
            a->trigger();
        return true;
    }
    return TStudyFrame::eventFilter(watched, event);
}

void TFrameConclusion::ActionSaveExecute()
{
    if (!study)
        return;
    std::string& conclusion = study->properties["conclusion"];
    const std::string stored = std::exchange(
        conclusion, holter::rtf::writeRtf(holter::rtf::fromTextDocument(*richEditText->document())));
    try {
        storeStudyEdit(study->id, StudyEdit::Conclusion, [this] { database.saveStudy(study); });
    } catch (const holter::SaveNotUndoneError&) {
        // Stored after all: the report prints the edited text.
        richEditText->document()->setModified(false);
        throw;
    } catch (...) {
        // Not stored: the report prints the stored text, and the editor
        // keeps the edit, still unsaved.
        study->properties["conclusion"] = stored;
        throw;
    }
    richEditText->document()->setModified(false);
}

bool TFrameConclusion::queryClose()
{
    if (!study || !richEditText->document()->isModified())
        return true;
    using Answer = holter::IUserMessages::Answer;
    // Named, as another study's window may be the one asking.
    const QString name = QString::fromStdString(holter::studyNamed(*study));
    const QString question =
        QString::fromStdString(holter::i18n::translateFormat(holter::i18n::kDefaultDomain,
                                                             "¿Guardar las conclusiones del estudio %s?"))
            .replace(QStringLiteral("%s"), name);
    holter::bringForward(*this);
    switch (holter::userMessages().askYesNoCancel(this, question)) {
    case Answer::Cancel: return false;
    case Answer::No:
        // What stays on screen is what the report prints.
        loadConclusion();
        return true;
    default: break;
    }
    bool saved = false;
    guarded([this, &saved] {
        ActionSaveExecute();
        saved = true;
    });
    return saved;
}

void TFrameConclusion::loadPredefinedTexts()
{
    listPredefinedText->clear();
    listPredefinedText->addItems(holter::loadPredefinedTexts(settings));
}

void TFrameConclusion::savePredefinedTexts()
{
    QStringList texts;
    for (int i = 0; i < listPredefinedText->count(); ++i)
        texts.append(listPredefinedText->item(i)->text());
    holter::savePredefinedTexts(settings, texts);
}

void TFrameConclusion::ActionTextInsertExecute()
{
    QListWidgetItem* item = listPredefinedText->currentItem();
    if (!item || !item->isSelected())
        return;
    QTextCursor c(richEditText->document());
    c.movePosition(QTextCursor::End);
    // After the last line, as a line of its own; an empty editor takes it
    // as its first line.
    if (!richEditText->document()->isEmpty())
        c.insertBlock();
    c.insertText(item->text());
}

void TFrameConclusion::ActionTextNewExecute()
{
    const std::optional<QString> text =
        holter::userMessages().askText(this, QString(), uiText("Nuevo texto predefinido"), QString());
    if (!text || text->isEmpty())
        return;
    listPredefinedText->addItem(*text);
    savePredefinedTexts();
}

void TFrameConclusion::ActionTextEditExecute()
{
    QListWidgetItem* item = listPredefinedText->currentItem();
    if (!item || !item->isSelected())
        return;
    const std::optional<QString> text =
        holter::userMessages().askText(this, QString(), uiText("Modificar texto predefinido"), item->text());
    if (!text)
        return;
    item->setText(*text);
    savePredefinedTexts();
}

void TFrameConclusion::ActionTextDeleteExecute()
{
    QListWidgetItem* item = listPredefinedText->currentItem();
    if (!item || !item->isSelected())
        return;
    delete listPredefinedText->takeItem(listPredefinedText->row(item));
    listPredefinedText->setCurrentItem(nullptr);
    listPredefinedText->clearSelection();
    savePredefinedTexts();
}

void TFrameConclusion::ActionAddToPredefinedExecute()
{
    // The caret's line as displayed: with word wrap, the wrapped piece.
    QTextCursor c = richEditText->textCursor();
    c.setPosition(c.position());
    c.movePosition(QTextCursor::StartOfLine);
    c.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    QString line = c.selectedText();
    line.replace(QChar::LineSeparator, QString()).replace(QChar::ParagraphSeparator, QString());
    if (!holter::isWorthAPredefinedText(line))
        return;
    listPredefinedText->addItem(line);
    savePredefinedTexts();
}

void TFrameConclusion::ToolButton5Click()
{
    const QTextCharFormat current = richEditText->currentCharFormat();
    QFont initial = current.font();
    const std::optional<QFont> chosen = holter::userMessages().chooseFont(this, initial, QString());
    if (chosen) {
        QTextCharFormat f;
        f.setFont(*chosen, QTextCharFormat::FontPropertiesAll);
        richEditText->mergeCurrentCharFormat(f);
    }
    richEditTextSelectionChange();
    richEditText->setFocus();
}
