#pragma once
// Runs a report's template into prepared pages: bands in order over their
// data sets, pages broken where a band no longer fits, headers and footers
// repeated, variables expanded.
#include "platform/report/Report.h"

namespace holter::rpt {

class Band;

class BandRunner {
public:
    BandRunner(Report& report, std::vector<PreparedPage>& out) : report_(report), out_(out) {}
    void run();

private:
    void runPage(Page& page);
    void runMaster(Band& master, const std::vector<Band*>& details);
    void runDetail(Band& detail, const UserDataSet* ds, bool positioned);
    void fitAndPrint(Band& band);
    void printBand(Band& band, int top);
    void printOverflow();
    void startPage(Band* title = nullptr);
    void endPage();
    int contentBottom() const;
    QString valueOf(const QString& name);
    QStringList expand(const QStringList& lines);
    const UserDataSet* dataSetOf(const Band& band) const;

    Report& report_;
    std::vector<PreparedPage>& out_;
    Page* page_ = nullptr;
    Band* header_ = nullptr;
    Band* footer_ = nullptr;
    int cursorY_ = 0;
    int contentTop_ = 0;
    QString dateText_;
    // Rich text that did not fit its box, to go on at the top of the pages
    // that follow.
    std::vector<std::unique_ptr<View>> overflow_;
};

// Replaces each "[name]" in `line` by valueOf(name); a '[' without a closing
// ']' stays as it is. Values are not expanded again.
QString expandVariables(const QString& line, const std::function<QString(const QString&)>& valueOf);

} // namespace holter::rpt
