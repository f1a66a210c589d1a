#include "platform/draw/chartScale.h"

#include <algorithm>
#include <limits>

void splitDecimal(double x, double* mantissa, int* exponent)
{
    int e = 0;
    if (!std::isfinite(x)) {
        *mantissa = x;
        *exponent = 0;
        return;
    }
    double m = std::fabs(x);
    if (m >= 10) {
        while (m >= 10) {
            ++e;
            m = m * 0.1;
        }
    } else if (m > 0 && m < 1) {
        while (m < 1) {
            --e;
            m = m * 10;
        }
    }
    *mantissa = x < 0 ? -m : m;
    *exponent = e;
}

namespace holter {

namespace {
constexpr double kPixelLimit = 1e9;
int pin(double v)
{
    if (std::isnan(v))
        return static_cast<int>(-kPixelLimit);
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}
} // namespace

int chartPixel(double p) { return pin(std::trunc(p + 0.5)); }
int chartTrunc(double p) { return pin(std::trunc(p)); }

double chartLabelStep(double labelPixels, double pixelsPerUnit, double interval)
{
    double q = labelPixels / (std::fabs(pixelsPerUnit) * interval);
    if (!std::isfinite(q) || !std::isfinite(interval) || !(interval > 0) || q < 0)
        return std::numeric_limits<double>::quiet_NaN();
    double s = (std::floor(q) + 1) * interval;
    return std::isfinite(s) && s > 0 ? s : std::numeric_limits<double>::quiet_NaN();
}

double chartFirstLabel(double min, double step)
{
    double v = std::floor(min / step) * step;
    if (v < min)
        v += step;
    return v;
}

double trendValueStep(double rawStep)
{
    double m = 0;
    int e = 0;
    splitDecimal(rawStep, &m, &e);
    double p = std::pow(10.0, e);
    if (m <= 2)
        return 2 * p;
    if (m <= 5)
        return 5 * p;
    return 10 * p;
}

} // namespace holter
