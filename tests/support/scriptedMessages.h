#pragma once
// The user's side of the prompts, scripted: installed for its lifetime in
// place of the real dialogs, it records every prompt and gives the answers
// queued for it. A prompt without a queued answer is dismissed: Esc on a
// question (its harmless answer), Cancel on an input or picker.
#include "platform/ui/userMessages.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ScriptedMessages : holter::IUserMessages {
    enum Kind { Message, Information, Error, Question, TextInput, OpenFile, SaveFile, Folder, Color, Font, Url, Warning, OkCancel };

    ScriptedMessages() = default;
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void showMessage(QWidget* parent, const QString& text) override { record(Message, text, parent); }
    void showInformation(QWidget* parent, const QString& text) override { record(Information, text, parent); }
    void showError(QWidget* parent, const QString& text) override { record(Error, text, parent); }
    void showWarning(QWidget* parent, const QString& text) override { record(Warning, text, parent); }
    bool confirmOkCancel(QWidget* parent, const QString& text) override
    {
        record(OkCancel, text, parent);
        return next(oks, false);
    }
    Answer askYesNo(QWidget* parent, const QString& text, Answer harmless) override
    {
        record(Question, text, parent);
        return next(answers, harmless);
    }
    // Recorded and answered as any question, Cancel (Esc) when none is
    // queued.
    Answer askYesNoCancel(QWidget* parent, const QString& text) override
    {
        record(Question, text, parent);
        return next(answers, Cancel);
    }
    // Recorded and answered as any question, No when none is queued.
    bool confirmDeletion(QWidget* parent, const QString& text) override
    {
        record(Question, text, parent);
        return next(answers, No) == Yes;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString& label, const QString&) override
    {
        record(TextInput, label);
        return next(inputs, std::optional<QString>());
    }
    QString chooseOpenFile(QWidget*, const holter::FileQuestion& q) override
    {
        record(OpenFile, q.title);
        return next(paths, QString());
    }
    QString chooseSaveFile(QWidget*, const holter::FileQuestion& q) override
    {
        record(SaveFile, q.title);
        return next(paths, QString());
    }
    QString chooseFolder(QWidget*, const QString& title, const QString&) override
    {
        record(Folder, title);
        return next(paths, QString());
    }
    std::optional<QColor> chooseColor(QWidget*, const QColor&, const QString& title) override
    {
        record(Color, title);
        return next(colors, std::optional<QColor>());
    }
    std::optional<QFont> chooseFont(QWidget*, const QFont&, const QString& title) override
    {
        record(Font, title);
        return next(fonts, std::optional<QFont>());
    }

    bool openUrl(const QUrl& url) override
    {
        record(Url, url.toString());
        return urlsOpen;
    }

    // Answers, taken in order by the prompts of their kind; `paths` serves
    // the three pickers of files and folders.
    std::deque<Answer> answers;
    // OK (true) or Cancel for the OK/Cancel boxes.
    std::deque<bool> oks;
    std::deque<std::optional<QString>> inputs;
    std::deque<QString> paths;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<QFont>> fonts;
    bool urlsOpen = true;

    // Every prompt in order: its text (a message or question), label (an
    // input), title (a picker) or address (a URL opened), and its kind; the
    // window a message box or question was placed over (null for the rest).
    std::vector<std::string> texts;
    std::vector<Kind> kinds;
    std::vector<QWidget*> parents;
    // Called as each prompt comes, to see what is on screen when it is asked.
    std::function<void()> onPrompt;

private:
    void record(Kind kind, const QString& text, QWidget* parent = nullptr)
    {
        texts.push_back(text.toStdString());
        kinds.push_back(kind);
        parents.push_back(parent);
        if (onPrompt)
            onPrompt();
    }
    template <class T, class A>
    static A next(std::deque<T>& queue, A dismissed)
    {
        if (queue.empty())
            return dismissed;
        A answer = queue.front();
        queue.pop_front();
        return answer;
    }

    // Last, so the real dialogs come back before the answers go.
    holter::TScopedUserMessages installed{this};
};
