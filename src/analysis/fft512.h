#pragma once
// In-place 512-point forward DFT (radix 2, decimation in frequency) with
// power and phase per bin. Each array holds 512 doubles. Any n other than 512
// leaves all four arrays untouched. Bins 0 to 255 get a power floor of 0.0005
// (phase 0 at or below it); bins 256 to 511 are left unfloored. A null phase
// skips the phases (an arctangent per bin) for callers that read powers only.
void fft512(double re[], double im[], double power[], double phase[], int n);
