#pragma once
// The print options of one study's report: tables and graphics printed, how
// an event strip prints, and the full-disclosure pages. OK checks every
// input before it writes any option, then saves the report data and makes
// the options the defaults of new studies. Results: 1 OK, 2 Cancel (nothing
// written).
#include "platform/ui/holterDialog.h"

#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class THolterDatabase;
class THolterReportData;

class TFormReportOptions : public THolterDialog {
    Q_OBJECT
public:
    // Edits the options of `data` (not owned), a study whose recording starts
    // at `recordingStart` (days since 1899-12-30) with `channelCount`
    // channels (a third channel's box shows only with three). The options
    // confirmed become the defaults in `database`; without one (a workstation
    // that could not open its database) only the study's options change.
    TFormReportOptions(QWidget* parent, THolterDatabase* database, THolterReportData& data, double recordingStart,
                       int channelCount);

    // Loads the controls first.
    int exec() override;

    // Loads the controls from the options.
    void FormShow();
    void enableFullDisclosureControls(bool enabled);

    // The check box of each table and graphic of the report, by its print
    // option ("printSTTable", ...); null for another key.
    QCheckBox* sectionBox(const char* key) const;
    QRadioButton* rbPrintCompleteEventFalse;
    QRadioButton* rbPrintCompleteEventTrue;
    QCheckBox* checkPrintFullDisclosure;
    QLabel* lbFullDisclosureMinPerPage;
    QComboBox* comboFullDisclosureMinPerPage;
    QCheckBox* checkFullDisclosurePrintChannel1;
    QCheckBox* checkFullDisclosurePrintChannel2;
    QCheckBox* checkFullDisclosurePrintChannel3;
    QLabel* lbFullDisclosureHeightFactor;
    QComboBox* comboFullDisclosureHeightFactor;
    QLabel* lbFullDisclosureStartTime;
    QLabel* lbFullDisclosureEndTime;
    QDateEdit* dtpDateStart;
    QTimeEdit* dtpTimeStart;
    QDateEdit* dtpDateEnd;
    QTimeEdit* dtpTimeEnd;
    QLabel* lbFullDisclosureHint;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    // Index by index with the report's sections; null where a section has none.
    std::vector<QCheckBox*> sectionBoxes;
    void btOKClick();
    void checkPrintFullDisclosureClick();
    void setStart(double dateTime);
    void setEnd(double dateTime);

    THolterDatabase* database_;
    THolterReportData& reportData;
    const double recordingStart;
    const int channelCount;
};

namespace holter {

// Where a range option puts the pickers: the date-time option when set (an
// unreadable one gives `fallback`), else the hour-only option placed on the
// recording's day or the next (an unreadable one gives `fallback`), else
// `fallback`. Days since 1899-12-30.
double rangeOptionDateTime(const QString& dateTimeOption, const QString& hourOption, double recordingStart,
                           double fallback);

// The amplitude factor typed: the leading number, a comma read as the
// decimal point; 0 when none.
double amplitudeFactor(const QString& text);

} // namespace holter
