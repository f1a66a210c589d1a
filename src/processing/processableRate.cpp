/*
 * Checks a sampling rate against kProcessableRates, and formats the translated refusal naming the
 * rate found and both processable ones.
 */
#include "processing/processableRate.h"

#include "platform/i18n.h"

#include <cstdio>

bool isProcessableRate(int samplingRate)
{
    for (const int rate : kProcessableRates)
        if (rate == samplingRate)
            return true;
    return false;
}

std::string unprocessableRateMessage(int samplingRate)
{
    static_assert(std::size(kProcessableRates) == 2, "the message names two rates");
    // Used only when its conversions are the three "%i" of the original.
    const std::string format = holter::i18n::translateFormat(
        holter::i18n::kDefaultDomain,
        "La grabación tiene una frecuencia de muestreo de %i Hz; solo pueden procesarse grabaciones de %i Hz o "
        "de %i Hz.");
    char text[512];
    // A translation longer than the buffer is cut at 511 characters.
    std::snprintf(text, sizeof text, format.c_str(), samplingRate, kProcessableRates[0], kProcessableRates[1]);
    return text;
}
