#pragma once
// The sampling rates at which a recording can be processed: those the
// pre-processing's noise filters are made for (the processing itself
// resamples any rate to 250 Hz). A recording at another rate is refused
// before it is stored or processed, in the user's words.
#include <string>

inline constexpr int kProcessableRates[] = {100, 250};

bool isProcessableRate(int samplingRate);

// The translated refusal, naming the rate found and the rates processed.
std::string unprocessableRateMessage(int samplingRate);
