#include "report/ui/holterReportGenerator.h"

#include "report/fHolterReport.h"

namespace {

class THolterReportGenerator : public IReportGenerator {
public:
    explicit THolterReportGenerator(THolterDatabase& database) : form(&database) {}

    void setFilteredECG(bool filtered) override { form.setFilteredECG(filtered); }
    void prepareReport(THolterStudy* study) override { form.prepareReport(study); }
    QStringList warnings() const override { return form.warnings(); }
    const holter::rpt::Report& report() const override { return form.report; }

private:
    TFormHolterReport form;
};

} // namespace

std::unique_ptr<IReportGenerator> newHolterReportGenerator(THolterDatabase& database)
{
    return std::make_unique<THolterReportGenerator>(database);
}
