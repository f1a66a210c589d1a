#include "app/typeLabels.h"

#include "model/beatClassification.h"

#include <exception>

namespace holter {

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
