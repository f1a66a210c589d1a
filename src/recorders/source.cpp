#include "recorders/source.h"

#include <algorithm>

const char* TSource::getProperty(const char*)
{
    return "";
}

int recorderProgress(int64_t delivered, int64_t bytesPerDay)
{
    if (bytesPerDay <= 0)
        return 100;
    const int64_t span = delivered < bytesPerDay ? bytesPerDay : bytesPerDay * kRecorderDays;
    return static_cast<int>(std::min<int64_t>(delivered, span) * 100.0 / span);
}
