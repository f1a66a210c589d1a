#pragma once
// The "tables" view: hour by hour, a general, a bradycardia and an ST
// table, one shown at a time. Selecting a row moves the strip to the start
// of its hour.
#include "views/ui/studyFrame.h"

#include "model/holterStudy.h"

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QTableWidget;
class TFrameTables;

class TFrameTables : public TStudyFrame {
    Q_OBJECT
public:
    explicit TFrameTables(QWidget* owner);
    ~TFrameTables() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void refresh() override;

    void fillTable();
    void fillTableBrady();
    void fillTableST();
    void btTableClick();
    void btTableBradyClick();
    void btTableSTClick();
    void tableSelectItem(QTableWidget* table);

    THolterStudy* study = nullptr;
    double recordingStart = 0.0;

    QAbstractButton* btTable = nullptr;
    QAbstractButton* btTableBrady = nullptr;
    QAbstractButton* btTableST = nullptr;
    QTableWidget* table = nullptr;
    QTableWidget* tableBrady = nullptr;
    QTableWidget* tableST = nullptr;

private:
    void showOnly(QTableWidget* shown);
    QButtonGroup* buttons = nullptr;
};
