/*
 * Keeps one process-wide list of export filters, ignoring a second registration with the same
 * description and mask.
 */
#include "platform/report/ExportFilter.h"

namespace holter::rpt {

namespace {
std::vector<ExportFilterInfo>& filters()
{
    // A function-local static, so the list exists before any registration made during static
    // initialisation.
    static std::vector<ExportFilterInfo> list;
    return list;
}
} // namespace

void registerExportFilter(const QString& description, const QString& mask, ExportFilterFactory factory)
{
    for (const auto& f : filters())
        if (f.description == description && f.mask == mask)
            return;
    filters().push_back({description, mask, std::move(factory)});
}

const std::vector<ExportFilterInfo>& exportFilters() { return filters(); }

} // namespace holter::rpt
