#pragma once
// The hourly tables of the tables view and of the HRV view as texts: one
// row per hour captioned with its wall-clock start, values <= 0 as "-".
// What a missing analysis or result leaves out shows as "-" too; no series
// is read past its end.
#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

class THolterStudy;

namespace holter {

struct TTableContent {
    QStringList headers; // translated
    std::vector<QStringList> rows;
    std::vector<int> widths; // per column; 0 keeps the view's default
};

// Cell texts of one value.
QString cellWhole(double v);        // "0", or "-"
QString cellGeneral(double v);      // shortest text, or "-"
QString cellOneDecimal(double v);   // "0.0", or "-"
QString cellHour(double dateTime);  // "hh:nn"

// General, bradycardia and ST tables: their columns are the rows of
// hourColumns() (report/reportFigures.h), each read as the report reads it.
TTableContent generalTable(const THolterStudy* study, double recordingStart);
TTableContent bradyTable(const THolterStudy* study, double recordingStart);
TTableContent stTable(const THolterStudy* study, double recordingStart);
// The start of the hour of row `row`.
double hourRowTime(double recordingStart, int row);

// The HRV view: time-domain (6 columns) and frequency-domain (11) tables,
// three summary rows then the hour rows.
TTableContent hrvTimeTable(const THolterStudy* study, double recordingStart);
TTableContent hrvFreqTable(const THolterStudy* study, double recordingStart);
QColor hrvRowBackground(int row);

// The HRV view's seven summary values, in their order.
QStringList hrvSummary(const THolterStudy* study);

} // namespace holter
