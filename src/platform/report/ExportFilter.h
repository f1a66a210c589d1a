#pragma once
// Base of the export filters. For one export the engine constructs the filter
// on the output device, calls onBeginDoc, per prepared page onBeginPage, per
// object in drawing order onData (left and top in report units) and for a
// memo after its onData one onText per placed line, onEndPage, after the last
// page onEndDoc, and then finish(), which writes and raises on failure.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace holter::rpt {

class MemoView;
class Report;
class View;

class ExportFilter {
public:
    ExportFilter(QIODevice& out, const Report& report) : out_(out), report_(report) {}
    virtual ~ExportFilter() noexcept = default;
    ExportFilter(const ExportFilter&) = delete;
    ExportFilter& operator=(const ExportFilter&) = delete;

    virtual void onBeginDoc() {}
    virtual void onEndDoc() {}
    virtual void onBeginPage() {}
    virtual void onEndPage() {}
    virtual void onData(int x, int y, View& object) {}
    virtual void onText(int x, int y, const QString& line, MemoView& object) {}
    // Writes what the filter holds into the output; raises on failure.
    virtual void finish() {}

protected:
    QIODevice& out() const { return out_; }
    const Report& report() const { return report_; }

private:
    QIODevice& out_;
    const Report& report_;
};

using ExportFilterFactory = std::function<std::unique_ptr<ExportFilter>(QIODevice& out, const Report& report)>;

struct ExportFilterInfo {
    QString description; // as the save dialog lists it
    QString mask;        // "*.pdf"
    ExportFilterFactory factory;
};

// Filters known to the program, registered once at start-up.
void registerExportFilter(const QString& description, const QString& mask, ExportFilterFactory factory);
const std::vector<ExportFilterInfo>& exportFilters();

} // namespace holter::rpt
