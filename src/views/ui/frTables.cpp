#include "views/ui/frTables.h"

#include "views/hourTables.h"
#include "views/studyResults.h"
#include "views/ui/frameParts.h"
#include "views/ui/frameTableView.h"
#include "platform/uiText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QVBoxLayout>

TFrameTables::TFrameTables(QWidget* owner) : TStudyFrame(owner)
{
    QHBoxLayout* body = holter::createFrameRow(this);

    auto* panel1 = new QWidget(this);
    panel1->setFixedWidth(137);
    QVBoxLayout* buttonColumn = holter::createPanelColumn(panel1);
    buttons = new QButtonGroup(this);
    buttons->setExclusive(true);
    btTable = holter::createViewButton(holter::uiText("Tabla general"), *buttons, panel1, 137);
    btTableBrady = holter::createViewButton(holter::uiText("Tabla bradicardia"), *buttons, panel1, 137);
    btTableST = holter::createViewButton(holter::uiText("Tabla ST"), *buttons, panel1, 137);
    for (QAbstractButton* b : {btTable, btTableBrady, btTableST})
        buttonColumn->addWidget(b);
    buttonColumn->addStretch(1);
    body->addWidget(panel1);

    auto* panel2 = new QWidget(this);
    auto* tables = new QVBoxLayout(panel2);
    tables->setContentsMargins(0, 0, 0, 0);
    table = holter::createReportTable(panel2);
    tableBrady = holter::createReportTable(panel2);
    tableST = holter::createReportTable(panel2);
    for (QTableWidget* t : {table, tableBrady, tableST}) {
        t->hide();
        tables->addWidget(t);
        connect(t, &QTableWidget::itemSelectionChanged, this, [this, t] { tableSelectItem(t); });
    }
    body->addWidget(panel2, 1);
    // Headers show before any study.
    fillTable();
    fillTableBrady();
    fillTableST();

    connect(btTable, &QAbstractButton::clicked, this, &TFrameTables::btTableClick);
    connect(btTableBrady, &QAbstractButton::clicked, this, &TFrameTables::btTableBradyClick);
    connect(btTableST, &QAbstractButton::clicked, this, &TFrameTables::btTableSTClick);
}

TFrameTables::~TFrameTables() = default;

void TFrameTables::setStudy(THolterStudy* s)
{
    study = s;
    if (study)
        followStudy(*study, {}, [this] { refreshWhenShown(); });
    recordingStart = holter::studyRecordingStart(study);
    refresh();
    btTableClick();
    btTable->setChecked(true);
}

void TFrameTables::refresh()
{
    fillTable();
    fillTableBrady();
    fillTableST();
}

void TFrameTables::fillTable() { holter::fillReportTable(*table, holter::generalTable(study, recordingStart)); }
void TFrameTables::fillTableBrady() { holter::fillReportTable(*tableBrady, holter::bradyTable(study, recordingStart)); }
void TFrameTables::fillTableST() { holter::fillReportTable(*tableST, holter::stTable(study, recordingStart)); }

void TFrameTables::showOnly(QTableWidget* shown)
{
    for (QTableWidget* t : {table, tableBrady, tableST})
        t->setVisible(t == shown);
}

void TFrameTables::btTableClick() { showOnly(table); }
void TFrameTables::btTableBradyClick() { showOnly(tableBrady); }
void TFrameTables::btTableSTClick() { showOnly(tableST); }

void TFrameTables::tableSelectItem(QTableWidget* t)
{
    // Only a row becoming selected moves the strip.
    const QList<QTableWidgetItem*> items = t->selectedItems();
    if (items.isEmpty())
        return;
    emit selectTime(holter::hourRowTime(recordingStart, items.first()->row()));
}
