#pragma once
// The program's name and version and the technical support's mail and web
// addresses, which open through the desktop when clicked.
#include "platform/ui/holterDialog.h"

class QLabel;
class QPushButton;

class TAboutBox : public THolterDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ApplicationName;
    QLabel* ProductVersion;
    QLabel* AboutText;
    QLabel* TechSupport;
    QLabel* WebSite;
    QPushButton* OKButton;

    void TechSupportClick();
    void WebSiteClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
