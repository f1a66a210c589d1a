#pragma once
// What the report view needs of a report generator: one instance per
// generation, prepared once for the study, then holding the prepared pages
// that the view shows, prints and exports. The program's generator stands
// behind it; tests give generators of their own.
#include <QStringList>

#include <functional>
#include <memory>

class THolterStudy;

namespace holter::rpt {
class Report;
}

class IReportGenerator {
public:
    virtual ~IReportGenerator() = default;

    // Whether the study window shows its ECG filtered.
    virtual void setFilteredECG(bool filtered) = 0;
    // Prepares the report; raises on failure.
    virtual void prepareReport(THolterStudy* study) = 0;
    // Messages for the user collected while preparing, each once.
    virtual QStringList warnings() const = 0;
    // The report with its prepared pages.
    virtual const holter::rpt::Report& report() const = 0;
};

using ReportGeneratorFactory = std::function<std::unique_ptr<IReportGenerator>()>;
