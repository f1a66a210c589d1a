// The whole report of a small study with every flag on, as text: each
// prepared page with its objects, their places and printed lines, against
// the golden file.
#include "analysis/result.h"
#include "analysis/trend.h"
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/PreparedPage.h"
#include "platform/report/RichView.h"
#include "report/fHolterReport.h"
#include "report/reportFigures.h"
#include "reportStudy.h"
#include "support/goldenResults.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/heartRateAnalysis.h"
#include "analysis/hrvAnalysis.h"
#include "analysis/stAnalysis.h"

#include <QFile>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace holter::rpt;

namespace {

QString dump(const Report& r)
{
    QString out;
    for (int p = 0; p < r.preparedPageCount(); ++p) {
        const PreparedPage& page = r.preparedPage(p);
        out += QStringLiteral("== page %1\n").arg(p + 1);
        for (int i = 0; i < page.objectCount(); ++i) {
            const auto v = page.createView(i);
            if (v->typeCode() == kTypeLine)
                continue; // rules carry no text
            out += QStringLiteral("%1 %2 %3,%4 %5x%6").arg(v->className(), v->name.isEmpty() ? QStringLiteral("-") : v->name)
                       .arg(v->x).arg(v->y).arg(v->dx).arg(v->dy);
            if (auto* m = dynamic_cast<MemoView*>(v.get())) {
                if (!m->lines.isEmpty())
                    out += QStringLiteral(": ") + m->lines.join(QStringLiteral(" | "));
            } else if (auto* rich = dynamic_cast<RichView*>(v.get())) {
                out += QStringLiteral(": ") + rich->rtf;
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace

TEST(ReportGolden, WholeReportText)
{
    ReportLocale locale;
    ReportStudy s(120.0, "20090617223000");
    s.study->studyDateTime = "20090618000000";
    s.study->properties["patient/name"] = "Ana";
    s.study->properties["patient/surname"] = "Pérez";
    s.study->properties["patient/age"] = "54";
    s.study->properties["doctorName"] = "Dr. Gómez";
    s.study->properties["conclusion"] = "{\\rtf1\\ansi Ritmo sinusal. [HRV/SDNN]\\par}";
    s.db.setConfig("language/report", "es");
    s.db.setConfig("institution/name", "Clínica Sur");
    s.db.setConfig("institution/department", "Cardiología");
    s.db.setConfig("institution/data[0]", "Av. Siempreviva 742");
    s.db.setConfig("institution/data[1]", "Tel. 555-0100");
    for (const char* k : {"printCompleteEvent", "printFullDisclosure", "fullDisclosurePrintChannel(0)"})
        s.study->reportData->setOption(k, "true");
    s.study->reportData->setUserData("HEART_RATE/maxBPMvalue", "150 (editado)");
    for (int i = 0; i < 100; ++i)
        s.addBeat(0.5 + i * 0.8);
    setGoldenResults(s);
    THolterEvent* e = s.study->events->addEvent();
    e->start = 30;
    e->length = 12;
    e->setDescription("Palpitaciones");

    TFormHolterReport form(&s.db);
    form.report.setPrintDate(QDate(2009, 6, 19));
    form.prepareReport(s.study);
    EXPECT_TRUE(form.warnings().isEmpty());
    const QByteArray actual = dump(form.report).toUtf8();
    const std::string path = std::string(HOLTER_TEST_DATA_DIR) + "/report/holterReport.text.golden";
    QFile golden(QString::fromStdString(path));
    const QByteArray expected = golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
    // What came out lands beside the binary, for a look at the difference.
    if (actual != expected) {
        QFile out(QStringLiteral("holterReport.text.actual"));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
    // The study has two channels: the title says so and nothing of a third
    // one prints (no name-less values, no plot of it).
    EXPECT_TRUE(actual.contains("ECG de 2 canales"));
    EXPECT_FALSE(actual.contains("Media : "));
    for (const char* third : {"STTrendGraphic3", "QTTrendGraphic3", "PRTrendGraphic3", "STHistogramGraphic3"})
        EXPECT_FALSE(actual.contains(third)) << third;
}

// The golden texts hold a figure's own number only when the golden study
// sets the result it reads and no other figure reads that result: a row
// reading another figure's result, or one the study leaves unset ("-" on
// every hour), is named here.
TEST(ReportGolden, EveryHourlyFigureReadsAResultOfItsOwnThatTheGoldenStudySets)
{
    ReportStudy s(120.0, "20090617223000");
    setGoldenResults(s);
    std::map<const TResult*, std::string> readers;
    std::vector<std::string> faults;
    for (const holter::TReportVariable& v : holter::reportVariables()) {
        if (v.read != holter::TFigureRead::Hour && v.read != holter::TFigureRead::HourSigned)
            continue;
        const bool perChannel = v.match == holter::TReportVariable::Channel;
        for (int channel = perChannel ? 0 : -1; channel < (perChannel ? 2 : 0); ++channel) {
            const std::string name = v.name + (perChannel ? "(" + std::to_string(channel) + ")" : "");
            const auto* trend = dynamic_cast<const TTrend*>(holter::figureSource(*s.study, v, channel).result);
            if (!trend || !trendHasReading(*trend, 0))
                faults.push_back(name + ": the golden study sets no value");
            else if (const auto [it, added] = readers.emplace(trend, name); !added)
                faults.push_back(name + ": reads the result of " + it->second);
        }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}
