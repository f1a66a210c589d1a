#include "platform/dateTime.h"
#include "processing/signalGate.h"
#include "report/views/TfrFullDisclosureView.h"
#include "report/views/TfrSignalView.h"
#include "support/memoryBeatList.h"
#include "support/memorySignal.h"
#include "support/oneThreadAtATime.h"
#include "support/shots.h"
#include "support/tempDir.h"
#include "viewSamples.h"
#include "viewTestUtil.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include <vector>

using namespace viewtest;

TEST(SignalView, CopiesTheSpanAndTheUsableBeats)
{
    TMemorySignal signal(2, 250, spikyLeads());
    signal.channels[0]->setName(std::string(40, 'a').c_str());
    signal.channels[1]->setName("V5");
    MemoryBeatList beats;
    addBeats(beats, 40.0, &signal); // R at 0.8 k s, spans [0.8 k - 0.1, 0.8 k + 0.5)
    beats.markDeleted(10); // 8.0 s
    TfrSignalView view;
    view.setViewTime(0.05);
    EXPECT_DOUBLE_EQ(view.viewTime(), 10.0);
    view.setStartTime(4.4); // inside the beat of 4.0 s
    view.setSignal(signal, &beats, nullptr);
    EXPECT_EQ(view.channelCount(), 2);
    EXPECT_EQ(view.sampleCount(), 2500);
    EXPECT_EQ(view.samples()[0][0], spikyLeads()[0][1100]);
    EXPECT_EQ(view.names()[0], QString(31, QLatin1Char('a')));
    EXPECT_EQ(view.names()[1], QStringLiteral("V5"));
    // Beats 5 (4.0 s) .. 18 (14.4 s; it starts at 14.3 < 14.4); 10 deleted.
    ASSERT_EQ(view.marks().size(), 13u);
    EXPECT_DOUBLE_EQ(view.marks().front().time, 4.0);
    EXPECT_DOUBLE_EQ(view.marks().back().time, 14.4);

    // A beat beginning exactly at the strip's end gives no mark.
    TBeat thirteenth;
    ASSERT_TRUE(beats.getBeat(13, thirteenth));
    view.setStartTime(0);
    view.setViewTime(thirteenth.time);
    view.setSignal(signal, &beats, nullptr);
    EXPECT_EQ(view.marks().size(), 12u); // beats 0 .. 12 but the deleted one
    EXPECT_DOUBLE_EQ(view.marks().back().time, 0.8 * 12);

    view.setSignal(signal, nullptr, nullptr);
    EXPECT_TRUE(view.marks().empty());
}

// The rate printed on a strip is of the intervals its beats end: the
// recording's first beat ends none (its RR is 0), so a strip from the start
// reads the same 75 bpm as one further on, not 13 beats over 12 intervals.
TEST(SignalView, RateCountsTheBeatsThatEndAnInterval)
{
    TMemorySignal signal(2, 250, spikyLeads());
    MemoryBeatList beats;
    addBeats(beats, 40.0, &signal); // an R every 0.8 s: 75 bpm
    TfrSignalView view;
    view.setViewTime(10.0);
    for (const double start : {0.0, 4.4}) {
        view.setStartTime(start);
        view.setSignal(signal, &beats, nullptr);
        EXPECT_NEAR(view.heartRate(), 75.0, 1e-9) << start;
    }
    view.setSignal(signal, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(view.heartRate()));
}

// A strip running past the recording's end (an event in its last
// seconds) draws the ECG up to the end and nothing after it: a flat trace
// there would read as asystole.
TEST(SignalView, NothingIsDrawnPastTheRecordingsEnd)
{
    TMemorySignal signal(2, 250, spikyLeads()); // 40 s
    TfrSignalView view;
    view.setViewTime(10.0);
    view.setStartTime(35.0);
    view.setSignal(signal, nullptr, nullptr);
    view.setBounds(0, 0, 400, 100); // large boxes under 10 pixels: no grid
    const QImage image = bitmap(view, 400, 100);
    EXPECT_GT(countPixels(image, 0x000000, QRect(0, 0, 190, 100)), 100);
    EXPECT_EQ(countPixels(image, 0x000000, QRect(210, 0, 190, 100)), 0);
    // Its record draws the same.
    EXPECT_EQ(bitmap(*reloaded(view), 400, 100), image);
}

TEST(SignalView, StandardPaperAndTheTrace)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Samples samples;
    auto view = samples.strip();
    const QImage annotated = bitmap(*view, 2500, 400);
    testsupport::saveShot(annotated, QStringLiteral("reportView-stripOnPaper"));
    EXPECT_EQ(view->marks().size(), 13u);
    // The trace alone: no marks, no names.
    view->setSignal(samples.signal, nullptr, nullptr);
    view->setBounds(0, 0, 900, 144); // 250 x 40 mm, 10 s: a large box is 5 mm
    // 10 pixels to the millimetre: B = 50 pixels, dots every 10.
    const QImage image = bitmap(*view, 2500, 400);
    EXPECT_EQ(image.pixel(10, 390) & 0xFFFFFF, 0u); // a small-box dot
    EXPECT_EQ(image.pixel(15, 390) & 0xFFFFFF, 0xFFFFFFu);
    // The lowest of the trace's spikes of 60 steps on an 8-bit range of
    // 2 mV: 60 / 128 mV at 100 pixels per mV.
    int top = 400, bottom = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 1000; x < 1200 && y % 10 != 0; ++x) // rows of grid dots left out
            if ((image.pixel(x, y) & 0xFFFFFF) == 0 && (image.pixel(x + 1, y) & 0xFFFFFF) == 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(bottom - top, 100.0 * 80 / 128, 12);
}

TEST(SignalView, NoChannelOrNoSampleIsTheWhitePanel)
{
    TMemorySignal signal(2, 250, spikyLeads());
    TfrSignalView view;
    view.setBounds(0, 0, 360, 72);
    view.setSignalChannels(signal, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(countPixels(bitmap(view, 360, 72), 0xFFFFFF), 360 * 72);
    const int first = 0;
    TMemorySignal empty(1, 0, {{}});
    view.setSignalChannels(empty, nullptr, nullptr, 1, &first);
    EXPECT_EQ(view.sampleCount(), 0);
    EXPECT_EQ(countPixels(bitmap(view, 360, 72), 0xFFFFFF), 360 * 72);
}

TEST(FullDisclosureView, SettersMaskAndCopy)
{
    std::vector<std::vector<signed char>> leads(3, std::vector<signed char>(8192));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 8192; ++i)
            leads[std::size_t(c)][std::size_t(i)] = static_cast<signed char>(c * 10 + i % 7);
    TMemorySignal signal(3, 250, leads);
    TfrFullDisclosureView view;
    view.setLineLength(5);
    view.setLineCount(0);
    EXPECT_DOUBLE_EQ(view.lineLength(), 30);
    EXPECT_EQ(view.lineCount(), 40);
    view.setLineCount(1);
    view.setLineLength(10);
    view.setStartTime(2);
    const std::uint8_t mask[3] = {1, 0, 3};
    view.setSignal(std::make_shared<TSignalGate>(&signal), mask);
    ASSERT_EQ(view.channelCount(), 2);
    EXPECT_EQ(view.sampleCount(), 2500);
    EXPECT_EQ(view.samples()[0][0], 0 + 500 % 7);
    EXPECT_EQ(view.samples()[1][0], 20 + 500 % 7);
    const std::uint8_t none[3] = {0, 0, 0};
    view.setSignal(std::make_shared<TSignalGate>(&signal), none);
    EXPECT_EQ(view.channelCount(), 0);
}

// Readings the signal gives as fractions, beyond 16 bits or not at all come
// to the page truncated toward zero and clamped, the missing ones as 0.
TEST(FullDisclosureView, ReadsTheSignalTruncatedAndClampedToSixteenBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, std::int16_t>> cases = {
        {-0.5, 0},          {2.9, 2},           {-2.9, -2},   {32767.9, 32767},
        {32768.0, 32767},   {-32768.9, -32768}, {-32769.0, -32768},
        {1e9, 32767},       {-1e9, -32768},     {inf, 32767}, {-inf, -32768},
        {std::nan(""), 0},
    };
    struct Readings : MemorySignal {
        explicit Readings(std::vector<double> v) : MemorySignal(1, 250, int(v.size())), readings(std::move(v)) {}
        void getSamples(int, int start, int count, double* out) override
        {
            for (int i = 0; i < count; ++i)
                out[i] = readings[std::size_t(start + i)];
        }
        std::vector<double> readings;
    };
    std::vector<double> readings;
    for (const auto& c : cases)
        readings.push_back(c.first);
    readings.resize(2500, 0.0);
    Readings signal(readings);
    TfrFullDisclosureView view;
    view.setLineCount(1);
    view.setLineLength(10);
    const std::uint8_t mask[1] = {1};
    view.setSignal(std::make_shared<TSignalGate>(&signal), mask);
    const auto samples = view.samples();
    ASSERT_EQ(samples.size(), 1u);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(samples[0][i], cases[i].second) << cases[i].first;
}

// A page is drawn off the thread that shows the study, and reads the
// study's recording through its gate: never inside the recording while
// another reader of the same gate (the study window's, a processing run's)
// is.
TEST(FullDisclosureView, ReadsTheRecordingThroughItsGate)
{
    TempDir dir;
    const std::filesystem::path file = dir.path() / "recording.ecg";
    const int seconds = 1300;
    {
        TRawFileSignal<signed char> writer(file.string(), 2, 250, 4096, 1);
        std::string frames(std::size_t(2 * 250 * seconds), '\0');
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<char>(int(i / 2 % 61) - 30);
        writer.appendInterleaved(frames.data(), int(frames.size()));
    }
    OneThreadAtATime recording(file, 2);
    auto gate = std::make_shared<TSignalGate>(&recording);
    TfrFullDisclosureView view; // 40 rows of 30 s
    const std::uint8_t mask[2] = {1, 1};
    view.setSignal(gate, mask);

    // The other reader goes from the recording's end, a reader of its own
    // for every block, as the page goes from its start.
    std::thread other([&] {
        const int blocks = recording.getSampleCount() / recording.blockSize;
        double value = 0;
        for (int block = blocks - 1; block >= 0; --block)
            for (int channel = 0; channel < 2; ++channel) {
                TGatedSignal reader(*gate);
                reader.getSamples(channel, block * reader.blockSize, 1, &value);
            }
    });
    const auto samples = view.samples();
    other.join();
    EXPECT_FALSE(recording.overlapped);
    ASSERT_EQ(samples.size(), 2u);
    ASSERT_EQ(samples[1].size(), std::size_t(1200 * 250));
    for (const std::size_t i : {std::size_t(0), std::size_t(4095), std::size_t(299999)})
        EXPECT_EQ(samples[1][i], int(i % 61) - 30) << i;
}

// A page set from a signal keeps its span and reads the samples when drawn;
// its record still carries them, and the page read back from the record
// draws the same picture without the signal.
TEST(FullDisclosureView, ASpanOfTheSignalDrawsAsItsRecord)
{
    std::vector<std::vector<signed char>> leads(2, std::vector<signed char>(20000));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 20000; ++i)
            leads[std::size_t(c)][std::size_t(i)] = static_cast<signed char>((i * (c + 3)) % 90 - 45);
    auto signal = std::make_unique<TMemorySignal>(2, 250, leads);
    TfrFullDisclosureView view;
    view.setLineCount(4);
    view.setLineLength(10);
    view.setStartTime(60);
    const std::uint8_t mask[2] = {1, 1};
    view.setSignal(std::make_shared<TSignalGate>(signal.get()), mask);
    view.setBounds(0, 0, 300, 200);
    EXPECT_TRUE(view.refersToSource());
    // 40 s from 60 s: past the end of the 80-s signal, zeros.
    const auto samples = view.samples();
    ASSERT_EQ(samples.size(), 2u);
    ASSERT_EQ(samples[1].size(), 10000u);
    EXPECT_EQ(samples[1][0], (15000 * 4) % 90 - 45);
    EXPECT_EQ(samples[0][9999], 0);

    RecordWriter out;
    view.saveToStream(out);
    TfrFullDisclosureView bare;
    RecordWriter engineOnly;
    bare.TfrCustomGraphicView::saveToStream(engineOnly);
    EXPECT_EQ(out.bytes().size() - engineOnly.bytes().size(), 2 * 2 * 10000 + 72);
    TfrFullDisclosureView loaded;
    RecordReader in(out.bytes());
    loaded.loadFromStream(in);
    EXPECT_FALSE(loaded.refersToSource());
    EXPECT_EQ(loaded.samples(), samples);

    auto copy = view.clone();
    const QImage drawn = bitmap(static_cast<TfrFullDisclosureView&>(*copy), 600, 400);
    // In bands, as the export draws, the signal read a trace at a time: the
    // record's picture, in min-max columns and in lines through the samples.
    for (const auto& [width, compressed] : {std::pair{600, true}, std::pair{3000, false}}) {
        const QSize size(width, 400);
        QImage band(width, 37, QImage::Format_RGB32);
        QImage joined(size, QImage::Format_RGB32);
        view.drawInBands(size, 37, band, [&](const QImage& part, int top) {
            for (int y = 0; y < part.height(); ++y)
                std::copy_n(part.constScanLine(y), width * 4, joined.scanLine(top + y));
        });
        EXPECT_EQ(view.drewCompressed(), compressed);
        EXPECT_EQ(joined, bitmap(loaded, width, 400)) << width;
    }
    signal.reset();
    EXPECT_EQ(bitmap(loaded, 600, 400), drawn);
}

TEST(FullDisclosureView, EnvelopeIsContinuousAndSubsampled)
{
    // 7500 samples on 2000 columns: 3 or 4 a column, every one visited.
    std::vector<std::int16_t> s(7500);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::int16_t((i * 37) % 101 - 50);
    std::vector<int> lo(2000), hi(2000);
    fullDisclosureEnvelope(s.data(), 7500, 2000, lo.data(), hi.data());
    int exact = 0;
    int start = 0;
    for (int c = 0, end = 0, spread = 0; c < 2000; ++c) {
        end += 3;
        spread += 1500;
        if (spread >= 2000) {
            ++end;
            spread -= 2000;
        }
        const auto [mn, mx] = std::minmax_element(s.begin() + start, s.begin() + end);
        exact += lo[std::size_t(c)] == *mn && hi[std::size_t(c)] == *mx;
        start = end - 1;
    }
    EXPECT_EQ(exact, 2000);
    // Neighbouring columns overlap.
    for (int c = 1; c < 2000; ++c)
        ASSERT_TRUE(lo[std::size_t(c)] <= hi[std::size_t(c - 1)] && hi[std::size_t(c)] >= lo[std::size_t(c - 1)]) << c;

    // Fewer samples than columns, or none: nothing written.
    std::vector<int> untouched(10, 99), untouched2(10, 99);
    fullDisclosureEnvelope(s.data(), 5, 10, untouched.data(), untouched2.data());
    fullDisclosureEnvelope(s.data(), 0, 0, untouched.data(), untouched2.data());
    EXPECT_EQ(untouched, std::vector<int>(10, 99));
}

// The last page of a recording runs past its end: rows there hold no ECG
// and draw nothing (a flat line would read as asystole), nor the clock of a
// time never recorded; a row the end cuts draws up to it. On both paths.
TEST(FullDisclosureView, NothingIsDrawnPastTheRecordingsEnd)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<std::vector<signed char>> leads(1, std::vector<signed char>(250 * 15));
    for (std::size_t i = 0; i < leads[0].size(); ++i)
        leads[0][i] = static_cast<signed char>(i % 200 < 3 ? 60 : int(8 * std::sin(i * 0.01)));
    TMemorySignal signal(1, 250, leads); // 15 s: row 0 whole, row 1 half
    TfrFullDisclosureView view;
    view.setSignalStart(holter::encodeDateTime(2026, 12, 11, 8, 0, 0));
    view.setLineCount(4);
    view.setLineLength(10);
    const std::uint8_t mask[1] = {1};
    view.setSignal(std::make_shared<TSignalGate>(&signal), mask);
    view.setBounds(0, 0, 700, 400);
    for (const int width : {700, 3500}) {
        SCOPED_TRACE(width);
        const QImage image = bitmap(view, width, 400);
        EXPECT_EQ(view.drewCompressed(), width == 700);
        const int rowHeight = 100;
        auto inked = [&](int row, int from, int to) {
            return nonWhite(image, QRect(from, row * rowHeight, to - from, rowHeight));
        };
        EXPECT_GT(inked(0, width / 10, width), 0);
        EXPECT_GT(inked(1, width / 10, width / 2 - width / 50), 0);
        EXPECT_EQ(inked(1, width / 2 + width / 50, width), 0);
        EXPECT_EQ(inked(2, 0, width), 0);
        EXPECT_EQ(inked(3, 0, width), 0);
    }
}

TEST(FullDisclosureView, RowsLabelsAndTheDrawingPath)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<std::vector<signed char>> leads(1, std::vector<signed char>(4096 * 74));
    for (std::size_t i = 0; i < leads[0].size(); ++i)
        leads[0][i] = static_cast<signed char>(i % 250 < 4 ? 60 : 0);
    TMemorySignal signal(1, 250, leads);
    TfrFullDisclosureView view;
    view.setSignalStart(holter::encodeDateTime(2026, 12, 11, 8, 17, 43));
    const std::uint8_t mask[1] = {1};
    view.setSignal(std::make_shared<TSignalGate>(&signal), mask);
    EXPECT_EQ(view.sampleCount(), 300000); // 40 rows of 30 s, f = 7500
    view.setBounds(0, 0, 700, 1000);
    const QImage wide = bitmap(view, 2000, 2800);
    EXPECT_TRUE(view.drewCompressed());
    const QImage narrow = bitmap(view, 700, 1000);
    EXPECT_TRUE(view.drewCompressed());
    view.setLineLength(10); // still 300000 samples copied, rows of 7500
    EXPECT_GT(countPixels(wide, 0), 2000);
    testsupport::saveShot(wide, QStringLiteral("reportView-fullDisclosurePage"));

    // Rows shorter than the view: the expanded path.
    TfrFullDisclosureView shortRows;
    shortRows.setLineCount(2);
    shortRows.setLineLength(10);
    shortRows.setSignal(std::make_shared<TSignalGate>(&signal), mask);
    shortRows.setBounds(0, 0, 700, 200);
    const QImage expanded = bitmap(shortRows, 3000, 400);
    EXPECT_FALSE(shortRows.drewCompressed());
    EXPECT_GT(countPixels(expanded, 0), 1000);
    (void)narrow;
}

TEST(FullDisclosureView, ClockTexts)
{
    EXPECT_EQ(reportClockText(8 * 3600 + 17 * 60 + 50), QStringLiteral("08:17:50"));
    EXPECT_EQ(reportClockText(8 * 3600 + 18 * 60 + 20), QStringLiteral("08:18:20"));
    EXPECT_EQ(reportClockText(25 * 3600), QStringLiteral("01:00:00"));
}

TEST(FullDisclosureView, RowsAreLabelledWithTheirRealStart)
{
    // A page starting at 08:17:43 with 30-s rows: 08:17:43, 08:18:13, ...,
    // never rounded up to the next 10 s.
    TfrFullDisclosureView view;
    view.setSignalStart(holter::encodeDateTime(2026, 12, 11, 8, 0, 0));
    view.setStartTime(17 * 60 + 43);
    const struct {
        double rowLength;
        int row;
        const char* label;
    } cases[] = {
        {30, 0, "08:17:43"}, {30, 1, "08:18:13"}, {30, 39, "08:37:13"},
        {45, 1, "08:18:28"}, {90, 2, "08:20:43"},
    };
    for (const auto& k : cases) {
        view.setLineLength(k.rowLength);
        EXPECT_EQ(reportClockText(view.rowClockSeconds(k.row)), QString::fromLatin1(k.label))
            << k.rowLength << " s, row " << k.row;
    }
    // A fraction of a second after the start still names the second the row
    // starts in; past midnight the clock wraps.
    view.setLineLength(30);
    view.setStartTime(17 * 60 + 43.6);
    EXPECT_EQ(reportClockText(view.rowClockSeconds(0)), QStringLiteral("08:17:43"));
    view.setSignalStart(holter::encodeDateTime(2026, 12, 11, 23, 59, 50));
    view.setStartTime(0);
    EXPECT_EQ(reportClockText(view.rowClockSeconds(1)), QStringLiteral("00:00:20"));
}

// The time labels along the strip's foot, each kept whole inside the strip:
// the first one, on the strip's left edge, used to lose its left half.
TEST(SignalView, TimeLabelsLieWholeInsideTheStrip)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Samples samples;
    auto view = samples.strip();
    view->setSignalStart(holter::encodeDateTime(2026, 12, 11, 10, 0, 0));
    view->setStartTime(0); // the first label, 10:00:00, on the left edge
    view->setSignal(samples.signal, nullptr, nullptr);
    view->setBounds(0, 0, 900, 144);
    const QImage image = bitmap(*view, 2500, 400);
    testsupport::saveShot(image, QStringLiteral("reportView-stripTimeLabels"));
    // The labels' grey ink (the trace and the grid are black), in the rows
    // of the lowest line of text.
    auto ink = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 0x30 && qRed(p) < 0xF0;
    };
    auto rowInked = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (ink(x, y))
                return true;
        return false;
    };
    int bottom = image.height() - 1;
    while (bottom > 0 && !rowInked(bottom))
        --bottom;
    int top = bottom;
    while (top > 0 && rowInked(top - 1))
        --top;
    ASSERT_GT(bottom - top, 5);
    // Runs of inked columns, a label each (its characters closer than 12
    // pixels).
    std::vector<std::pair<int, int>> labels;
    for (int x = 0; x < image.width(); ++x) {
        bool inked = false;
        for (int y = top; y <= bottom && !inked; ++y)
            inked = ink(x, y);
        if (!inked)
            continue;
        if (labels.empty() || x - labels.back().second > 12)
            labels.emplace_back(x, x);
        labels.back().second = x;
    }
    ASSERT_GE(labels.size(), 3u);
    // Every label as wide as a middle one, the first starting at the edge.
    const int width = labels[1].second - labels[1].first;
    for (const auto& [from, to] : labels)
        EXPECT_NEAR(to - from, width, 3) << from;
    EXPECT_LT(labels.front().first, 5);
}
