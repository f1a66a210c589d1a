#pragma once
// The five basic type labels as their file tokens (N, V, F, S, U) for the
// life of the object; cleared again afterwards.
#include "model/beatClassification.h"

class ScopedTypeLabels {
public:
    ScopedTypeLabels()
    {
        TBeatClassification::clearBasicTypeLabels();
        const char* labels[] = {"N", "V", "F", "S", "U"};
        for (int code = 0; code < 5; ++code)
            TBeatClassification::setBasicTypeLabel(code, labels[code]);
    }
    ~ScopedTypeLabels() { TBeatClassification::clearBasicTypeLabels(); }
    ScopedTypeLabels(const ScopedTypeLabels&) = delete;
    ScopedTypeLabels& operator=(const ScopedTypeLabels&) = delete;
};
