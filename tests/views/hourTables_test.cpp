#include "views/hourTables.h"

#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/dateTime.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/stAnalysis.h"
#include "analysis/analysisFixture.h"
#include "support/goldenResults.h"
#include "support/tempDir.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// An analysis whose results a test sets by hand.
class HandAnalysis : public THolterAnalysis {
public:
    void start() override {}
    void processBeat(const TBeat&) override {}
    void finish() override {}

    TAvgGroupTrend& hourly(const std::string& name, std::vector<double> values)
    {
        auto t = std::make_unique<TAvgGroupTrend>();
        t->setup(3600.0, static_cast<int>(values.size()));
        t->groupValues = std::move(values);
        TAvgGroupTrend& r = *t;
        results[name] = t.get();
        owned.push_back(std::move(t));
        return r;
    }
    TChannelResult<TAvgGroupTrend>& perChannel(const std::string& name, int hours)
    {
        auto b = std::make_unique<TChannelResult<TAvgGroupTrend>>();
        for (auto& c : b->channels)
            c->setup(3600.0, hours);
        TChannelResult<TAvgGroupTrend>& r = *b;
        results[name] = b.get();
        owned.push_back(std::move(b));
        return r;
    }
    TValue& value(const std::string& name, double v)
    {
        auto t = std::make_unique<TValue>();
        t->value = v;
        TValue& r = *t;
        results[name] = t.get();
        owned.push_back(std::move(t));
        return r;
    }
    std::vector<std::unique_ptr<TResult>> owned;
};

double start0947() { return holter::encodeDateTime(2009, 6, 16, 9, 47, 12); }

QStringList column(const holter::TTableContent& t, int c)
{
    QStringList l;
    for (const QStringList& r : t.rows)
        l << r.value(c);
    return l;
}

} // namespace

TEST(HourTables, HourCaptionsRunPastMidnightAndEmptyHoursShowDashes)
{
    THolterStudy study;
    HandAnalysis hr;
    std::vector<double> avg(16, 70.0);
    avg[2] = 0.0; // an hour without beats
    hr.hourly(THeartRateAnalysis::AVG_BPM_PER_HOUR, avg);
    hr.hourly(THeartRateAnalysis::BEAT_COUNT_PER_HOUR, std::vector<double>(16, 4200.4));
    study.addAnalysis(THeartRateAnalysis::NAME, &hr);

    const holter::TTableContent t = holter::generalTable(&study, start0947());
    ASSERT_EQ(t.headers.size(), 13);
    ASSERT_EQ(t.rows.size(), 16u);
    const QStringList hours = column(t, 0);
    EXPECT_EQ(hours.mid(0, 3), (QStringList{"09:47", "10:47", "11:47"}));
    EXPECT_EQ(hours[15], "00:47");
    EXPECT_EQ(column(t, 1)[0], "4200");
    EXPECT_EQ(column(t, 3)[2], "-");
    // Analyses not registered: their columns are dashes, nothing is read.
    for (int c = 4; c < 13; ++c)
        EXPECT_EQ(column(t, c)[0], "-") << c;
    // Without the row source there are no rows at all.
    EXPECT_TRUE(holter::bradyTable(&study, start0947()).rows.empty());
    EXPECT_TRUE(holter::generalTable(nullptr, 0).rows.empty());
    EXPECT_DOUBLE_EQ(holter::hourRowTime(start0947(), 4), start0947() + 4.0 / 24.0);
}

TEST(HourTables, StTableKeepsThreeChannelsAndSignedAverages)
{
    THolterStudy study;
    HandAnalysis st;
    // Channel 1: hour 0 a mean of -0.5, hour 1 of exactly 0 from two beats,
    // hour 2 without beats; channel 2 has beats in hour 1 only.
    auto& level = st.perChannel(TSTAnalysis::STLEVEL_PER_HOUR, 3);
    for (auto [t, v] : {std::pair{10.0, -0.5}, {3700.0, 0.5}, {3800.0, -0.5}})
        level.channel(0)->add(t, v);
    level.channel(1)->add(3900.0, 0.2);
    auto& depression = st.perChannel(TSTAnalysis::MAX_DEPRESSION_PER_HOUR, 3);
    depression.channel(0)->groupValues = {1.25, 0.0, 0.0};
    study.addAnalysis(TSTAnalysis::NAME, &st);

    const holter::TTableContent t = holter::stTable(&study, start0947());
    ASSERT_EQ(t.headers.size(), 13);
    EXPECT_EQ(t.headers[1], "ST prom. (mm) - canal 1");
    EXPECT_EQ(t.headers[12], "Max. depresión - canal 3");
    ASSERT_EQ(t.rows.size(), 3u);
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(column(t, 1), (QStringList{"-0" + point + "5", "0" + point + "0", "-"}));
    EXPECT_EQ(column(t, 2), (QStringList{"-", "0" + point + "2", "-"}));
    EXPECT_EQ(t.rows[0][3], "-"); // a channel the recording lacks
    EXPECT_EQ(t.rows[0][6], "-");                // event counts not registered
    EXPECT_EQ(t.rows[0][10], "1" + point + "3");
    EXPECT_EQ(t.rows[1][10], "-");

    // A two-channel recording has no third column of any kind.
    TempDir dir;
    TRawFileSignal<signed char> twoChannels((dir.path() / "two.ecg").string(), 2, 250, 4096, 1);
    study.signal = &twoChannels;
    const holter::TTableContent two = holter::stTable(&study, start0947());
    study.signal = nullptr;
    ASSERT_EQ(two.headers.size(), 9);
    EXPECT_FALSE(two.headers.join(QLatin1Char(' ')).contains(QStringLiteral("canal 3")));
    EXPECT_EQ(two.headers[8], "Max. depresión - canal 2");
    EXPECT_EQ(column(two, 2), (QStringList{"-", "0" + point + "2", "-"}));
}

// On the golden study, whose every hourly figure has a number of its own,
// each caption shows its figure's number: a column reading another figure,
// or two captions traded, shows another number under the caption named.
TEST(HourTables, EachCaptionShowsItsOwnFiguresNumberOnTheGoldenStudy)
{
    ReportStudy golden(120.0, "20090617223000");
    setGoldenResults(golden);
    const QString p = QLocale().decimalPoint();
    const struct {
        holter::TTableContent (*table)(const THolterStudy*, double);
        std::vector<std::pair<QString, QString>> captionAndCell;
    } tables[] = {
        {holter::generalTable,
         {{"Latidos", "4500"}, {"FC min.", "52"}, {"FC med.", "75"}, {"FC max.", "131"},
          {"Ventriculares total", "21"}, {"Pares ventriculares", "6"}, {"Taquicardias ventriculares", "2"},
          {"Supraventriculares total", "17"}, {"Pares supraventriculares", "5"},
          {"Taquicardias supraventriculares", "3"}, {"Bigeminismos", "9"}, {"Trigeminismos", "7"}}},
        {holter::bradyTable,
         {{"FC min.", "52"}, {"Eventos bradicardia", "4"}, {"Latidos bradicardia", "38"}, {"Pausas", "11"}}},
        {holter::stTable,
         {{"ST prom. (mm) - canal 1", "-0" + p + "4"}, {"ST prom. (mm) - canal 2", "0" + p + "5"},
          {"Eventos ST - canal 1", "13"}, {"Eventos ST - canal 2", "14"},
          {"Max. elevación - canal 1", "1" + p + "2"}, {"Max. elevación - canal 2", "1" + p + "6"},
          {"Max. depresión - canal 1", "2" + p + "1"}, {"Max. depresión - canal 2", "2" + p + "4"}}},
    };
    for (const auto& t : tables) {
        const holter::TTableContent content = t.table(golden.study, 0.0);
        ASSERT_EQ(content.rows.size(), 24u);
        for (std::size_t c = 0; c < t.captionAndCell.size(); ++c) {
            const auto& [caption, cell] = t.captionAndCell[c];
            const int column = static_cast<int>(content.headers.indexOf(caption, 1));
            if (column < 0) {
                ADD_FAILURE() << caption.toStdString() << ": no such caption";
                continue;
            }
            EXPECT_EQ(content.rows[0][column].toStdString(), cell.toStdString()) << caption.toStdString();
            EXPECT_EQ(column, static_cast<int>(c + 1)) << caption.toStdString() << ": out of its place";
        }
        // A caption it does not list, a column of a figure new to the table.
        EXPECT_EQ(content.headers.size(), static_cast<qsizetype>(t.captionAndCell.size() + 1))
            << content.headers.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(HrvTables, SummaryRowsThenHourRowsUpToTheShortestResult)
{
    THolterStudy study;
    HandAnalysis hrv;
    hrv.hourly(THRVAnalysis::AVGNN_PER_HOUR, std::vector<double>(24, 812.0));
    hrv.hourly(THRVAnalysis::NN_COUNT_PER_HOUR, std::vector<double>(24, 4000.0));
    hrv.hourly(THRVAnalysis::LF_HF_RATIO_PER_HOUR, std::vector<double>(24, 1.234));
    hrv.value(THRVAnalysis::AVGNN, 0.4);
    hrv.value(THRVAnalysis::SDNN, 0.0);
    study.addAnalysis(THRVAnalysis::NAME, &hrv);

    holter::TTableContent time = holter::hrvTimeTable(&study, holter::encodeDateTime(2009, 6, 16, 22, 40));
    ASSERT_EQ(time.rows.size(), 27u);
    EXPECT_EQ(time.rows[0][0], "0 hs."); // no beats: no beat hours
    EXPECT_EQ(time.rows[1][0], "Vigilia");
    EXPECT_EQ(time.rows[2][0], "Sueño");
    // The whole recording's intervals are those of its hours; rows whose
    // window the analysis does not say count none. A figure the analysis
    // had the data for prints whatever its value, 0 too.
    EXPECT_EQ(time.rows[0].mid(1, 3), (QStringList{"96000", "0", "0"}));
    EXPECT_EQ(time.rows[1][1], "-");
    EXPECT_EQ(column(time, 0).mid(3, 3), (QStringList{"22:40", "23:40", "00:40"}));
    EXPECT_EQ(time.rows[3].mid(1, 3), (QStringList{"4000", "812", "-"}));

    const holter::TTableContent freq = holter::hrvFreqTable(&study, 0);
    ASSERT_EQ(freq.headers.size(), 11);
    EXPECT_EQ(freq.rows[5][9], "1" + QString(QLocale().decimalPoint()) + "23");

    // A per-hour result shorter than the hours stops the hour rows there.
    static_cast<TGroupTrend*>(hrv.results[THRVAnalysis::NN_COUNT_PER_HOUR])->setup(3600.0, 5);
    EXPECT_EQ(holter::hrvTimeTable(&study, 0).rows.size(), 3u + 5u);
    EXPECT_EQ(holter::hrvTimeTable(nullptr, 0).rows.size(), 3u);

    EXPECT_EQ(holter::hrvRowBackground(0), QColor(221, 221, 221));
    EXPECT_EQ(holter::hrvRowBackground(2), QColor(238, 238, 238));
    EXPECT_EQ(holter::hrvRowBackground(3), QColor(Qt::white));
}

// Each HRV figure with a number of its own in each row (the hour rows n,
// the whole recording n + 1, awake n + 2, asleep n + 3): each caption shows
// its figure's numbers, so a caption left out, or two traded, is named.
TEST(HrvTables, EachCaptionShowsItsOwnFiguresNumber)
{
    THolterStudy study;
    HandAnalysis hrv;
    const std::pair<const char*, double> figures[] = {
        {THRVAnalysis::AVGNN, 10},     {THRVAnalysis::SDNN, 20},     {THRVAnalysis::RMSSD, 30},
        {THRVAnalysis::PNN50, 40},     {THRVAnalysis::ULF_POWER, 50}, {THRVAnalysis::VLF_POWER, 60},
        {THRVAnalysis::LF_POWER, 70},  {THRVAnalysis::LF_NORM, 80},  {THRVAnalysis::HF_POWER, 90},
        {THRVAnalysis::HF_NORM, 100},  {THRVAnalysis::LF_HF_RATIO, 110}, {THRVAnalysis::TOTAL_POWER, 120},
    };
    for (const auto& [figure, n] : figures) {
        hrv.hourly(figure + std::string(THRVAnalysis::PER_HOUR_SUFFIX), {n, n});
        hrv.value(figure, n + 1);
        hrv.value(figure + std::string(THRVAnalysis::AWAKE_SUFFIX), n + 2);
        hrv.value(figure + std::string(THRVAnalysis::ASLEEP_SUFFIX), n + 3);
    }
    hrv.hourly(THRVAnalysis::NN_COUNT_PER_HOUR, {4000, 4000});
    study.addAnalysis(THRVAnalysis::NAME, &hrv);

    const QString p = QLocale().decimalPoint();
    const struct {
        holter::TTableContent (*table)(const THolterStudy*, double);
        std::vector<std::pair<QString, int>> captionAndNumber;
    } tables[] = {
        {holter::hrvTimeTable, {{"NN med. (ms)", 10}, {"SDNN (ms)", 20}, {"rMSSD (ms)", 30}, {"pNN50 (%)", 40}}},
        {holter::hrvFreqTable,
         {{"NN med. (ms)", 10}, {"ULF (ms^2)", 50}, {"VLF (ms^2)", 60}, {"LF (ms^2)", 70}, {"LF norm.", 80},
          {"HF (ms^2)", 90}, {"HF norm.", 100}, {"LF/HF", 110}, {"Total", 120}}},
    };
    for (const auto& t : tables) {
        const holter::TTableContent content = t.table(&study, 0.0);
        ASSERT_EQ(content.rows.size(), 3u + 2u);
        EXPECT_EQ(content.headers.mid(0, 2), (QStringList{"Hora (ini.)", "#Latidos NN"}));
        for (std::size_t c = 0; c < t.captionAndNumber.size(); ++c) {
            const auto& [caption, n] = t.captionAndNumber[c];
            const int column = static_cast<int>(content.headers.indexOf(caption, 2));
            if (column < 0) {
                ADD_FAILURE() << caption.toStdString() << ": no such caption";
                continue;
            }
            EXPECT_EQ(column, static_cast<int>(c + 2)) << caption.toStdString() << ": out of its place";
            // The ratio prints two decimals, every other figure a whole number.
            const auto cell = [&, caption = caption](int v) {
                return caption == "LF/HF" ? QString::number(v) + p + "00" : QString::number(v);
            };
            const QStringList cells{content.rows[3][column], content.rows[0][column], content.rows[1][column],
                                    content.rows[2][column]};
            EXPECT_EQ(cells.join(' ').toStdString(),
                      (QStringList{cell(n), cell(n + 1), cell(n + 2), cell(n + 3)}).join(' ').toStdString())
                << caption.toStdString() << ": the hour, whole, awake and asleep rows";
        }
        EXPECT_EQ(content.headers.size(), static_cast<qsizetype>(t.captionAndNumber.size() + 2));
        EXPECT_EQ(content.widths.size(), static_cast<std::size_t>(content.headers.size()));
    }
}

TEST(HrvTables, SummaryShowsNumbersWithTheirUnitsAndDashesOnlyForMissingResults)
{
    THolterStudy study;
    HandAnalysis hrv;
    hrv.value(THRVAnalysis::SDNN, 45.6);
    hrv.value(THRVAnalysis::PNN50, 12.3);
    hrv.value(THRVAnalysis::HRV_INDEX, 0.0);
    study.addAnalysis(THRVAnalysis::NAME, &hrv);
    const QStringList s = holter::hrvSummary(&study);
    ASSERT_EQ(s.size(), 7);
    EXPECT_EQ(s[0], "46 ms.");
    EXPECT_EQ(s[1], "-");
    EXPECT_EQ(s[4], "12 %");
    EXPECT_EQ(s[5], "0");
}

// The HRV analysis itself over a few normal beats: a table row prints its
// figures when it holds the NN intervals they need (a steady last hour of
// 197 intervals, whose pNN50 is a true 0 %), and "-" for each figure that
// lacks them (two intervals), in the tables and the summary alike.
TEST(HrvTables, AFigurePrintsWhenItHasItsDataAndADashWhenNot)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TypedClassification classes;
    struct Case {
        const char* name;
        int beats;                     // normal, from 24 h on
        QStringList lastRow, summary;  // the 25th hour's NN count and figures; the summary
    };
    const Case cases[] = {
        {"197 intervals in the 25th hour", 198, {"197", "1205", "5", "10", "0"},
         {"5 ms.", "-", "-", "10 ms.", "0 %", "-", "-"}},
        {"two intervals", 3, {"2", "-", "-", "-", "-"}, {"-", "-", "-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TBeat> beats;
        double t = 86400.0;
        for (int i = 0; i < c.beats; ++i) {
            const double rr = i % 2 ? 1.21 : 1.2; // successive differences of 10 ms
            beats.push_back(makeBeat(t, 1, rr));
            t += rr;
        }
        THRVAnalysis hrv(0, 43200, 43200, 86400 + 3600);
        runOver(hrv, beats, 25, classes.get());
        THolterStudy study;
        study.addAnalysis(THRVAnalysis::NAME, &hrv);
        const holter::TTableContent time = holter::hrvTimeTable(&study, 0);
        ASSERT_EQ(time.rows.size(), 3u + 25u);
        EXPECT_EQ(time.rows.back().mid(1), c.lastRow);
        EXPECT_EQ(time.rows[3].mid(1), (QStringList{"-", "-", "-", "-", "-"}));
        EXPECT_EQ(holter::hrvSummary(&study), c.summary);
        const holter::TTableContent freq = holter::hrvFreqTable(&study, 0);
        for (const QString& cell : freq.rows.back().mid(2))
            EXPECT_EQ(cell == "-", c.beats < 100) << cell.toStdString();
        study.analyses.clear();
    }
}
