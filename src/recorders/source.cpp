#include "recorders/source.h"

const char* TSource::getProperty(const char*)
{
    return "";
}
