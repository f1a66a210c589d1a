#pragma once
// The recorder dialogs that name the configured link (connect, erase, event
// download): each is made with the study database, which it does not own
// and which is null when the workstation could not make one; showing it
// then throws DialogError.
#include "platform/ui/holterDialog.h"

class QLabel;
class THolterDatabase;

class TRecorderLinkDialog : public THolterDialog {
    Q_OBJECT
public:
    // Runs FormShow first; when it has nothing to ask, the dialog answers
    // No without showing.
    int exec() override;

protected:
    // `className` names the dialog in the error of a missing database.
    TRecorderLinkDialog(THolterDatabase* database, const char* className, QWidget* parent);

    // False: nothing to ask (the user was told why).
    virtual bool FormShow() = 0;
    // Throws DialogError without a database.
    void requireDatabase() const;
    // `label` := "Conexión: " and the stored link; with no link configured
    // the user is told so first and "---" stands in its place.
    void showLink(QLabel* label);
    // Whether a link that reaches a recorder is stored; without one the
    // user is told so, and nothing is there to ask about.
    bool linkOrTold();

    THolterDatabase* database;

private:
    void tellNoLink();

    const char* className;
};
