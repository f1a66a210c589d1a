#include "app/typeLabels.h"

#include "model/beatClassification.h"
#include "platform/errors.h"

#include <exception>

namespace holter {

static_assert(std::tuple_size_v<TypeLabelSet> == TBeatClassification::typeCount);

TypeLabelSet currentTypeLabels()
{
    TypeLabelSet labels;
    for (int code = 0; code < TBeatClassification::typeCount; ++code) {
        try {
            labels[static_cast<size_t>(code)] = TBeatClassification::getBasicTypeLabel(code);
        } catch (const ModelError&) {
            // never set
        }
    }
    return labels;
}

void restoreTypeLabels(const TypeLabelSet& labels) noexcept
{
    TBeatClassification::clearBasicTypeLabels();
    for (int code = 0; code < TBeatClassification::typeCount; ++code) {
        const std::string& label = labels[static_cast<size_t>(code)];
        try {
            if (!label.empty())
                TBeatClassification::setBasicTypeLabel(code, label.c_str());
        } catch (const std::exception&) {
            // A set that was in force is never refused.
        }
    }
}

std::string applyTypeLabels()
{
    std::string problem;
    try {
        TBeatClassification::clearBasicTypeLabels();
        for (int code = 0; code < TBeatClassification::typeCount; ++code)
            TBeatClassification::setBasicTypeLabel(code, translatedTypeLabel(code).c_str());
        return problem;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // The views cannot work without labels: the untranslated ones never clash.
    static const char* const kPlain[] = {"N", "V", "F", "S", "U"};
    TBeatClassification::clearBasicTypeLabels();
    for (int code = 0; code < TBeatClassification::typeCount; ++code)
        TBeatClassification::setBasicTypeLabel(code, kPlain[code]);
    return problem;
}

} // namespace holter
