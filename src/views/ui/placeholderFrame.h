#pragma once
// Stands in for a view whose frame is not built: names the view and does
// nothing else.
#include "views/ui/studyFrame.h"

class QLabel;

class TPlaceholderFrame : public TStudyFrame {
    Q_OBJECT
public:
    TPlaceholderFrame(const QString& caption, QWidget* owner);
    void setStudy(THolterStudy* s) override { study = s; }

    THolterStudy* study = nullptr;

private:
    QLabel* label;
};
