/*
 * Copies a window of an ECG recording into the strip view and draws the strip from those copies
 * alone. setSignalChannels takes the samples from the start time for the view time, cut at the
 * recording's end, as 16-bit values per channel. It also keeps the names, rate, resolution and
 * range, and one fiducial-time and RR mark per valid beat, so setStartTime and setViewTime must
 * come before it. customDraw lays grid, traces, labels and marks over a white panel in that order.
 * saveToStream and loadFromStream mirror each other field by field.
 */
#include "report/views/TfrSignalView.h"

#include "model/beat.h"
#include "model/signal.h"
#include "platform/dateText.h"
#include "platform/dateTime.h"
#include "platform/draw/chartScale.h"
#include "platform/formatPattern.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace holter::rpt {

namespace {
constexpr std::uint32_t kLabelGrey = 0x808080;

// Truncates toward zero and saturates to the int16 range: -12.9 gives -12, 40000 gives 32767,
// -40000.7 gives -32768; NaN also fails the test below and v != v sends it to 0.
std::int16_t storedSample(double v)
{
    const double t = std::trunc(v);
    if (!(t >= -32768.0))
        return v != v ? 0 : -32768;
    return std::int16_t(std::min(t, 32767.0));
}
} // namespace

QString reportDateText(double dateTime)
{
    return holter::shortDateText(toQDateTime(dateTime).date());
}

QString reportClockText(long long second)
{
    // Hours wrap past midnight: 90061 s is 25 h, so "01:01:01"; each field is padded to two
    // digits.
    const long long h = (second / 3600) % 24, m = (second / 60) % 60, s = second % 60;
    return QString::asprintf("%2.2lld:%2.2lld:%2.2lld", h, m, s);
}

void TfrSignalView::setViewTime(double seconds)
{
    // Smaller values, and NaN, which fails the comparison, keep the previous view time.
    if (seconds >= 0.1)
        viewTime_ = seconds;
}

void TfrSignalView::setSignal(TSignal& signal, TBeatList* beats, TBeatClassification* classification)
{
    std::vector<int> channels;
    for (int i = 0; i < std::min(signal.channelCount, TSignal::maxChannels); ++i)
        channels.push_back(i);
    setSignalChannels(signal, beats, classification, int(channels.size()), channels.data());
}

void TfrSignalView::setSignalChannels(TSignal& signal, TBeatList* beats, TBeatClassification*, int count,
                                      const int* channels)
{
    samples_.clear();
    marks_.clear();
    names_.clear();
    // Past the recording's end there is no ECG: only what it holds is kept.
    const int s0 = signal.timeToSample(startTime_);
    // The samples left after s0, at most the view time's worth and never negative: at 250 Hz a 10
    // s view wants 2500, with 1000 left only 1000 are copied, and a start past the end gives 0.
    const int n = int(std::clamp<long long>((long long)signal.getSampleCount() - s0, 0,
                                            std::max(0, signal.timeToSample(viewTime_))));
    std::vector<double> buffer(std::size_t(n), 0.0);
    for (int k = 0; k < std::max(0, count); ++k) {
        const int ch = channels[k];
        // Zeroed per channel, so an index outside the signal gives a flat trace and an empty name
        // yet still takes a band; all channel vectors have length n, which sampleCount reads off
        // the first.
        std::fill(buffer.begin(), buffer.end(), 0.0);
        if (ch >= 0 && ch < signal.channelCount && n > 0)
            signal.getSamples(ch, s0, n, buffer.data());
        std::vector<std::int16_t> copy(static_cast<std::size_t>(n));
        std::transform(buffer.begin(), buffer.end(), copy.begin(), storedSample);
        samples_.push_back(std::move(copy));
        QString name;
        // Cut to kNameLength characters to fit the kNameLength + 1 field saveToStream writes.
        if (ch >= 0 && ch < TSignal::maxChannels && signal.channels[std::size_t(ch)])
            name = QString::fromLatin1(signal.channels[std::size_t(ch)]->getName()).left(kNameLength);
        names_.push_back(name);
    }
    samplingRate_ = signal.samplingRate;
    resolution_ = signal.resolutionBits;
    minimum_ = signal.minValue;
    maximum_ = signal.maxValue;
    if (!beats)
        return;
    TBeat beat;
    // From the beat at the start time, else the next one, while beats begin before the window's
    // end; each valid beat adds its channel-0 fiducial time and RR.
    bool have = beats->findBeatAt(startTime_, beat) || beats->findBeatAfter(startTime_, beat);
    const double end = startTime_ + viewTime_;
    while (have && beat.time < end) {
        if (beat.valid)
            marks_.push_back({beat.getChannelValue(0, TChannelMeasure::Fiducial), beats->wholeRR(beat)});
        have = beats->getNextBeat(beat.index, beat);
    }
}

double TfrSignalView::heartRate() const
{
    // A beat with no interval before it (the recording's first) ends none.
    double sum = 0;
    int intervals = 0;
    for (const Mark& mark : marks_)
        if (std::isfinite(mark.rr) && mark.rr > 0) {
            sum += mark.rr;
            ++intervals;
        }
    return intervals > 0 ? intervals * 60.0 / sum : std::nan("");
}

void TfrSignalView::customDraw(GdiCanvas& c)
{
    if (dx <= 0 || dy <= 0)
        return;
    c.setFont(viewFont());
    c.fillRect(x, y, x + dx, y + dy, kViewWhite);
    // A strip without channels or samples, or read from a damaged record,
    // is the white panel only.
    if (samples_.empty() || sampleCount() == 0 || !(viewTime_ > 0) || !std::isfinite(viewTime_))
        return;
    // box is the pixels for 0.2 s: dx 1000 and a 10 s view give 20, unit 40 sets the trace height,
    // and dy 300 over three channels gives 100 px bands; the checks above keep these divisions off
    // zero.
    const double box = 0.2 * dx / viewTime_;
    const int unit = chartTrunc(2 * box);
    const int band = dy / channelCount();
    drawGrid(c, box);
    drawSignal(c, unit, band);
    drawTimeLabels(c);
    drawNameLabels(c, unit, band);
    drawAnnotation(c);
}

void TfrSignalView::drawGrid(GdiCanvas& c, double box)
{
    if (!(widthMm > 0))
        return;
    const int d = std::max(1, chartTrunc(dx * 0.1 / widthMm));
    if (box >= 20) {
        const double step = box / 5;
        for (double px = 0; px < dx; px += step)
            for (double py = 0; py < dy; py += step) {
                const int l = x + chartPixel(px), t = y + chartPixel(py);
                c.fillRect(l, t, l + d, t + d, kViewBlack);
            }
    }
    if (box >= 10) {
        c.setPen(kViewBlack);
        c.setPenWidth(d);
        c.setPenStyle(GdiCanvas::PenStyle::Dot);
        for (double px = 0; px < dx; px += box)
            c.line(x + chartPixel(px), y, x + chartPixel(px), y + dy);
        for (double py = 0; py < dy; py += box)
            c.line(x, y + chartPixel(py), x + dx, y + chartPixel(py));
        c.setPenWidth(1);
        c.setPenStyle(GdiCanvas::PenStyle::Solid);
    }
}

void TfrSignalView::drawSignal(GdiCanvas& c, int unit, int band)
{
    c.setPen(kViewBlack);
    c.setPenStyle(GdiCanvas::PenStyle::Solid);
    c.setPenWidth(widthMm > 0 ? std::max(1, chartTrunc(dx * 0.2 / widthMm)) : 1);
    // Deflection in pixels is unit * (maximum - minimum) / heightUnit_ * (sample - mean) /
    // 2^resolution, with g the gain in 1/256 steps: range 10, heightUnit_ 1, unit 40, resolution
    // 12 and a sample 512 above the mean give g 2560, 5120 after the first shift, then 50 px up.
    const long long g = heightUnit_ != 0 ? chartTrunc((maximum_ - minimum_) * 256 / heightUnit_) : 0;
    const int shift = std::clamp(resolution_, 0, 62);
    int y0 = chartTrunc(unit * 0.1 * verticalOffset_ + band / 2.0);
    const int n = sampleCount();
    std::vector<QPoint> points(static_cast<std::size_t>(n));
    for (const auto& channel : samples_) {
        long long sum = 0;
        for (std::int16_t s : channel)
            sum += s;
        // The channel's mean is its baseline, so each trace centres on its band; customDraw
        // ensures n > 0.
        const long long m = sum / n;
        double xj = 0;
        // Samples are placed on the strip's whole span, which runs on past
        // the last one when the recording ends within it.
        const double span = std::max(std::floor(samplingRate_ * viewTime_ + 0.5), double(n));
        const double step = double(dx) / span;
        for (int j = 0; j < n; ++j) {
            const long long rise = (unit * ((g * (channel[std::size_t(j)] - m)) >> 8)) >> shift;
            points[std::size_t(j)] = QPoint(x + chartTrunc(xj), y + y0 - int(std::clamp<long long>(rise, -1 << 28, 1 << 28)));
            xj += step;
        }
        c.polyline(points);
        y0 += band;
    }
    c.setPenWidth(1);
}

void TfrSignalView::drawTimeLabels(GdiCanvas& c)
{
    c.setFont(viewFont(true));
    c.setTextColor(kLabelGrey);
    const int tw = c.textWidth(QStringLiteral("00:00:00"));
    const int th = c.textHeight(QStringLiteral("00:00:00"));
    // s is the seconds one label plus 10 px covers; the step is the first of 1, 5, 10, 30, 60 s
    // not below it: a 60 px label on 1000 px over 10 s gives 0.7, a label each second.
    const double s = (tw + 10) * viewTime_ / dx;
    const int step = s <= 1 ? 1 : s <= 5 ? 5 : s <= 10 ? 10 : s <= 30 ? 30 : 60;
    // The start is in days, so the strip's seconds are turned into days for the date.
    if (signalStart_ > 0)
        c.textOut(x + 5, y + dy - 2 * th - 5, reportDateText(signalStart_ + startTime_ / kSecondsPerDay));
    // Seconds since midnight at the strip's left edge: a start halfway through its day with
    // startTime_ 30 gives 43230, 12:00:30.
    const double t0 = (signalStart_ - std::floor(signalStart_)) * kSecondsPerDay + startTime_;
    if (!std::isfinite(t0) || std::fabs(t0) > 1e12)
        return;
    // A start or end read back from its date a hair off the second is on it.
    const long long first = (long long)std::ceil(t0 - 1e-3);
    const long long last = (long long)std::floor(t0 + viewTime_ + 1e-3);
    // Rounds up to a multiple of step, negatives included: 43231 with step 5 gives 43235.
    long long sec = first % step == 0 ? first : first + (step - ((first % step) + step) % step);
    // A view time of days (only a damaged record has one) would print labels
    // without end; a strip never needs more than one a pixel column. Each
    // label is centred on its second but kept whole inside the strip (the
    // strip's first and last second lie on its edges); one that would then
    // run into the label before it is left out.
    int freeFrom = x;
    for (int k = 0; sec <= last && k <= dx; sec += step, ++k) {
        const int centred = x + chartTrunc(dx * (sec - t0) / viewTime_) - tw / 2;
        const int left = std::max(x, std::min(centred, x + dx - tw));
        if (left < freeFrom)
            continue;
        c.textOut(left, y + dy - th - 5, reportClockText(sec));
        freeFrom = left + tw + 2;
    }
}

void TfrSignalView::drawNameLabels(GdiCanvas& c, int unit, int band)
{
    c.setFont(viewFont(true));
    c.setTextColor(kLabelGrey);
    const int top = y + chartTrunc(unit * 0.1 * verticalOffset_) + unit / 2;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (!names_[i].isEmpty())
            c.textOut(x + unit / 3, top + int(i) * band, names_[i]);
}

void TfrSignalView::drawAnnotation(GdiCanvas& c)
{
    c.setFont(viewFont());
    c.setTextColor(kViewBlack);
    c.setPen(kViewBlack);
    c.setBrush(kViewBlack);
    c.setPenWidth(1);
    const int lw = c.textWidth(QStringLiteral("0.00"));
    const int hx = c.textWidth(QStringLiteral("0")) / 2;
    const int hy = c.textHeight(QStringLiteral("0")) / 2;
    // Marks whose time falls outside the strip are skipped; the others get a one-digit-wide
    // triangle at the top edge with the RR in seconds to its left.
    for (const Mark& mark : marks_) {
        const int px = chartTrunc((mark.time - startTime_) * dx / viewTime_);
        if (px < 0 || px >= dx)
            continue;
        c.polygon({{x + px - hx, y + 2}, {x + px, y + hy + 2}, {x + px + hx, y + 2}});
        c.textOut(x + px - lw - 2, y + hy + 2, formatFloat(QStringLiteral("0.00"), mark.rr));
    }
    // The test also drops the NaN heartRate gives without intervals.
    if (const double rate = heartRate(); rate > 0) {
        c.setFont(viewFont(true));
        c.textOut(x + dx - 20 * hx, y + 3 * hy + 2, formatFloat(QStringLiteral("0 'bpm'"), rate));
    }
}

// Order: base view, channel and sample counts, samples channel by channel, marks as three doubles
// each, rate, resolution, range, one fixed name field per channel, then the five times and scale
// factors; loadFromStream reads exactly this order.
void TfrSignalView::saveToStream(RecordWriter& out) const
{
    TfrCustomGraphicView::saveToStream(out);
    out.putI32(channelCount());
    out.putI32(sampleCount());
    for (const auto& channel : samples_)
        for (std::int16_t s : channel)
            out.putI16(s);
    out.putI32(std::int32_t(marks_.size()));
    for (const Mark& m : marks_) {
        out.putF64(m.time);
        out.putF64(m.rr);
        out.putF64(0.0); // reserved
    }
    out.putI32(samplingRate_);
    out.putI32(resolution_);
    out.putF64(minimum_);
    out.putF64(maximum_);
    for (const QString& name : names_)
        out.putFixedText(name, kNameLength + 1);
    for (double v : {startTime_, viewTime_, verticalOffset_, heightUnit_, signalStart_})
        out.putF64(v);
}

void TfrSignalView::loadFromStream(RecordReader& in)
{
    TfrCustomGraphicView::loadFromStream(in);
    std::int32_t channels = 0, samples = 0;
    readSampleCounts(in, channels, samples);
    samples_.assign(std::size_t(channels), std::vector<std::int16_t>(std::size_t(samples)));
    for (auto& channel : samples_)
        for (std::int16_t& s : channel)
            s = in.getI16();
    // 24 matches the three eight-byte doubles written per mark; the third is read and dropped.
    marks_.assign(std::size_t(in.getCount(24)), Mark{});
    for (Mark& m : marks_) {
        m.time = in.getF64();
        m.rr = in.getF64();
        in.getF64();
    }
    samplingRate_ = in.getI32();
    resolution_ = in.getI32();
    minimum_ = in.getF64();
    maximum_ = in.getF64();
    names_.assign(std::size_t(channels), QString());
    for (QString& name : names_)
        name = in.getFixedText(kNameLength + 1);
    for (double* v : {&startTime_, &viewTime_, &verticalOffset_, &heightUnit_, &signalStart_})
        *v = in.getF64();
}

} // namespace holter::rpt
