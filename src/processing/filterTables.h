#pragma once
// FIR tables of the display filter chain (250 Hz). Each function returns the
// full tap list in the order TConvolutionFilter takes it.
#include <vector>

// 109-tap band-stop, 0 at 50 Hz.
std::vector<double> notch50HzTaps();
// 109-tap band-stop, 0 at 60 Hz.
std::vector<double> notch60HzTaps();
// 62-tap low-pass, 0.5 at 42.5 Hz.
std::vector<double> lowpass35HzTaps();
// 382-tap baseline-wander remover: a delta at tap 191 minus the three-fold
// 128-sample moving average, each tap rounded half up to 10 decimals.
std::vector<double> baselineTaps();
