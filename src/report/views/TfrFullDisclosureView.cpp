#include "report/views/TfrFullDisclosureView.h"

#include "model/signal.h"
#include "platform/dateTime.h"
#include "platform/draw/chartScale.h"
#include "processing/signalGate.h"
#include "report/views/TfrSignalView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <mutex>

namespace holter::rpt {

namespace {
constexpr std::uint32_t kLabelSilver = 0xC0C0C0;
}

void fullDisclosureEnvelope(const std::int16_t* s, int count, int columns, int* minima, int* maxima)
{
    if (count <= 0 || columns <= 0 || count < columns)
        return;
    const int q = count / columns, r = count % columns;
    const int step = ((q - 1) >> 4) + 1;
    int start = 0; // the last sample of the previous column
    int end = 0;
    int spread = 0;
    int last = s[0];
    for (int c = 0; c < columns; ++c) {
        end += q;
        spread += r;
        if (spread >= columns) {
            ++end;
            spread -= columns;
        }
        int lo = last, hi = last;
        int k = start;
        for (; k < end && k < count; k += step) {
            const int v = s[k];
            if (v > hi)
                hi = v;
            else if (v < lo)
                lo = v;
            last = v;
        }
        minima[c] = lo;
        maxima[c] = hi;
        start = std::max(0, end - 1);
    }
}

void TfrFullDisclosureView::setLineCount(int rows)
{
    if (rows > 0)
        rows_ = rows;
}

void TfrFullDisclosureView::setLineLength(double seconds)
{
    if (seconds >= 10)
        rowLength_ = seconds;
}

void TfrFullDisclosureView::setSignal(std::shared_ptr<TSignalGate> recording, const std::uint8_t* mask)
{
    samples_.clear();
    channels_.clear();
    recording_ = std::move(recording);
    TSignal& signal = *recording_->signal;
    samplesPerChannel_ = std::max(0, signal.timeToSample(rows_ * rowLength_));
    firstSample_ = signal.timeToSample(startTime_);
    for (int ch = 0; ch < std::min(signal.channelCount, TSignal::maxChannels); ++ch)
        if (mask && mask[ch] != 0)
            channels_.push_back(ch);
    samplingRate_ = signal.samplingRate;
    resolution_ = signal.resolutionBits;
    minimum_ = signal.minValue;
    maximum_ = signal.maxValue;
}

int TfrFullDisclosureView::sampleCount() const
{
    if (recording_)
        return channels_.empty() ? 0 : samplesPerChannel_;
    return samples_.empty() ? 0 : int(samples_.front().size());
}

int TfrFullDisclosureView::recordedCount() const
{
    const int n = sampleCount();
    if (!recording_)
        return std::clamp(recorded_, 0, n);
    const long long left = (long long)recording_->signal->getSampleCount() - firstSample_;
    return int(std::clamp<long long>(left, 0, n));
}

std::vector<std::vector<std::int16_t>> TfrFullDisclosureView::samples() const
{
    if (!recording_)
        return samples_;
    std::vector<std::vector<std::int16_t>> out;
    for (int j = 0; j < channelCount(); ++j) {
        std::vector<std::int16_t> copy(static_cast<std::size_t>(samplesPerChannel_));
        readSamples(j, 0, samplesPerChannel_, copy.data());
        out.push_back(std::move(copy));
    }
    return out;
}

void TfrFullDisclosureView::readSamples(int j, int from, int count, std::int16_t* out) const
{
    if (!recording_) {
        const std::int16_t* s = samples_[std::size_t(j)].data() + from;
        std::copy(s, s + count, out);
        return;
    }
    std::array<double, 4096> buffer;
    for (int done = 0; done < count; done += int(buffer.size())) {
        const int n = std::min(int(buffer.size()), count - done);
        {
            // A signal's block cache is not shared safely: every other
            // reader of the recording takes the gate too.
            const std::lock_guard lock(recording_->mutex);
            recording_->signal->getSamples(channels_[std::size_t(j)], firstSample_ + from + done, n, buffer.data());
        }
        std::transform(buffer.begin(), buffer.begin() + n, out + done, [](double v) {
            // In range, the conversion truncates as trunc does, in one
            // instruction: a page is a million samples.
            if (v > -32769.0 && v < 32768.0)
                return std::int16_t(int(v));
            const double t = std::trunc(v);
            return std::int16_t(std::clamp(t == t ? t : 0.0, -32768.0, 32767.0));
        });
    }
}

void TfrFullDisclosureView::beginBands()
{
    bands_ = std::make_shared<Bands>();
}

void TfrFullDisclosureView::endBands() noexcept { bands_.reset(); }

void TfrFullDisclosureView::customDraw(GdiCanvas& c)
{
    compressed_ = false;
    if (dx <= 0 || dy <= 0)
        return;
    c.setFont(viewFont());
    c.fillRect(x, y, x + dx, y + dy, kViewWhite);
    // A page with no row (only a damaged record has one) stays white.
    if (rows_ <= 0)
        return;
    drawTimeLabels(c);
    drawSignal(c);
}

void TfrFullDisclosureView::drawTimeLabels(GdiCanvas& c)
{
    c.setFont(viewFont(true));
    c.setTextColor(kLabelSilver);
    if (signalStart_ > 0)
        c.textOut(x + chartTrunc(1.3 * c.textWidth(QStringLiteral("00:00:00"))), y,
                  reportDateText(signalStart_ + startTime_ / kSecondsPerDay));
    const double t0 = (signalStart_ - std::floor(signalStart_)) * kSecondsPerDay + startTime_;
    if (!std::isfinite(t0) || std::fabs(t0) > 1e12 || !std::isfinite(rowLength_) || std::fabs(rowLength_) > 1e9)
        return;
    // A row past the recording's end has no time of its own to show.
    const int f = sampleCount() / rows_;
    const int recorded = recordedCount();
    // More rows than pixel rows (only a damaged record has them) would
    // print labels on top of each other for ever; one a pixel row is enough.
    for (int i = 0; i < rows_ && i <= dy && !(f > 0 && (long long)i * f >= recorded); ++i)
        c.textOut(x + 5, y + chartTrunc(double(i) * dy / rows_), reportClockText(rowClockSeconds(i)));
}

long long TfrFullDisclosureView::rowClockSeconds(int row) const
{
    // The start is rounded to the millisecond first, so a start stored as
    // 08:17:42.9999 still reads 08:17:43.
    const double t = (signalStart_ - std::floor(signalStart_)) * kSecondsPerDay + startTime_ + row * rowLength_;
    return (long long)std::floor(std::round(t * 1000.0) / 1000.0);
}

void TfrFullDisclosureView::drawSignal(GdiCanvas& c)
{
    const int channels = channelCount();
    if (rows_ <= 0 || channels == 0)
        return;
    const int n = sampleCount();
    const int f = n / rows_;
    if (f <= 0)
        return;
    // Past the recording's end there is no ECG: a flat trace there would
    // read as asystole.
    const int recorded = recordedCount();
    // One trace's samples at a time, read when it is drawn: a page's whole
    // span would be the largest buffer of its drawing.
    std::vector<std::int16_t> trace(static_cast<std::size_t>(f) + 1);
    const double rh = double(dy) / rows_;
    const int ch = chartTrunc(rh / channels);
    const long long a = chartTrunc(ch * 256.0 * heightFactor_);
    const int shift = std::clamp(resolution_ + 8, 0, 62);
    auto deflection = [&](long long d) { return int(std::clamp<long long>((d * a) >> shift, -1 << 28, 1 << 28)); };
    c.setPen(kViewBlack);
    c.setPenWidth(1);
    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    compressed_ = f >= dx;
    std::vector<int> minima(static_cast<std::size_t>(dx)), maxima(static_cast<std::size_t>(dx));
    std::vector<QPoint> points;
    constexpr std::pair<int, int> kUnknown{1, 0};
    if (bands_ && bands_->reach.empty())
        bands_->reach.assign(std::size_t(rows_) * std::size_t(channels), kUnknown);
    for (int i = 0; i < rows_ && i * f < recorded; ++i) {
        const int r0 = i * f;
        // The min-max columns whose samples were all recorded.
        const int columns = int(std::min<long long>(dx, (long long)dx * (recorded - r0) / f));
        for (int j = 0; j < channels; ++j) {
            std::pair<int, int>* reach = bands_ ? &bands_->reach[std::size_t(i) * std::size_t(channels) + std::size_t(j)] : nullptr;
            if (reach && *reach != kUnknown && (reach->second < c.clipTop() || reach->first >= c.clipBottom()))
                continue;
            const int base = chartTrunc(i * rh) + ch / 2 + j * ch;
            int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
            if (!compressed_) {
                // The row's last point, at its right edge, is the next row's
                // first sample when there is one.
                const int end = std::min({n, r0 + f + 1, recorded});
                readSamples(j, r0, end - r0, trace.data());
                const std::int16_t* s = trace.data();
                const int meanOver = std::min(f, end - r0);
                long long sum = 0;
                for (int k = 0; k < meanOver; ++k)
                    sum += s[k];
                const long long m = sum / meanOver;
                points.clear();
                double xk = 0;
                const double step = double(dx) / f;
                for (int k = 0; k < end - r0; ++k) {
                    points.emplace_back(x + chartTrunc(xk), y + base - deflection(s[k] - m));
                    top = std::min(top, points.back().y());
                    bottom = std::max(bottom, points.back().y());
                    xk += step;
                }
                c.polyline(points);
            } else {
                // The columns' ends (tops, then bottoms), kept from the first
                // band for the others.
                const int* lo = minima.data();
                const int* hi = maxima.data();
                int* ends = nullptr;
                if (bands_) {
                    const std::size_t cell = std::size_t(i) * std::size_t(channels) + std::size_t(j);
                    if (bands_->columns.empty())
                        bands_->columns.resize(std::size_t(rows_) * std::size_t(channels) * std::size_t(dx) * 2);
                    ends = bands_->columns.data() + cell * std::size_t(dx) * 2;
                }
                if (!reach || *reach == kUnknown) {
                    readSamples(j, r0, f, trace.data());
                    fullDisclosureEnvelope(trace.data(), f, dx, minima.data(), maxima.data());
                    long long sum = 0;
                    for (int k = 0; k < std::max(columns, 1); ++k)
                        sum += (minima[std::size_t(k)] + maxima[std::size_t(k)]) >> 1;
                    const long long m = sum / std::max(columns, 1);
                    for (int k = 0; k < dx; ++k) {
                        minima[std::size_t(k)] = y + base - deflection(minima[std::size_t(k)] - m);
                        maxima[std::size_t(k)] = y + base - deflection(maxima[std::size_t(k)] - m);
                    }
                    if (ends) {
                        std::copy(minima.begin(), minima.end(), ends);
                        std::copy(maxima.begin(), maxima.end(), ends + dx);
                    }
                } else {
                    lo = ends;
                    hi = ends + dx;
                }
                for (int k = 0; k < columns; ++k) {
                    const int y1 = lo[k];
                    const int y2 = hi[k];
                    top = std::min({top, y1, y2});
                    bottom = std::max({bottom, y1, y2});
                    if (y1 == y2)
                        c.penPixel(x + k, y1);
                    else
                        c.line(x + k, y1, x + k, y2);
                }
            }
            if (reach)
                *reach = top <= bottom ? std::pair{top, bottom} : std::pair{0, -1};
        }
    }
}

void TfrFullDisclosureView::saveToStream(RecordWriter& out) const
{
    TfrCustomGraphicView::saveToStream(out);
    const std::vector<std::vector<std::int16_t>> page = samples();
    out.putI32(channelCount());
    out.putI32(sampleCount());
    for (const auto& channel : page)
        for (std::int16_t s : channel)
            out.putI16(s);
    out.putI32(samplingRate_);
    out.putI32(resolution_);
    for (double v : {minimum_, maximum_, startTime_, rowLength_})
        out.putF64(v);
    out.putI32(rows_);
    out.putF64(heightFactor_);
    out.putF64(signalStart_);
    out.putI32(recordedCount());
}

void TfrFullDisclosureView::loadFromStream(RecordReader& in)
{
    TfrCustomGraphicView::loadFromStream(in);
    std::int32_t channels = 0, samples = 0;
    readSampleCounts(in, channels, samples);
    recording_.reset();
    channels_.clear();
    samples_.assign(std::size_t(channels), std::vector<std::int16_t>(std::size_t(samples)));
    for (auto& channel : samples_)
        for (std::int16_t& s : channel)
            s = in.getI16();
    samplingRate_ = in.getI32();
    resolution_ = in.getI32();
    for (double* v : {&minimum_, &maximum_, &startTime_, &rowLength_})
        *v = in.getF64();
    rows_ = in.getI32();
    heightFactor_ = in.getF64();
    signalStart_ = in.getF64();
    recorded_ = in.getI32();
}

} // namespace holter::rpt
