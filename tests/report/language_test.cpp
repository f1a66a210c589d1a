// The report prints in its own language and leaves the program's in force.
#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/Page.h"
#include "platform/report/PreparedPage.h"
#include "report/Frgettext.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace holter::rpt;

namespace {

QStringList preparedLines(const Report& r)
{
    QStringList out;
    for (int p = 0; p < r.preparedPageCount(); ++p)
        for (int i = 0; i < r.preparedPage(p).objectCount(); ++i) {
            const auto v = r.preparedPage(p).createView(i);
            if (auto* m = dynamic_cast<MemoView*>(v.get()))
                out << m->lines;
        }
    return out;
}

} // namespace

TEST(ReportLanguage, MemosAreTranslatedLineByLineAndViewsSkipped)
{
    ReportLocale locale;
    holter::i18n::setLanguage("pt");
    TFormHolterReport form(nullptr);
    form.insertGraphicView(4, QStringLiteral("MemoSDNN24Trend"), QStringLiteral("TfrTrendView"),
                           QStringLiteral("SDNN24Trend"));
    translateReportMemos(form.report);
    QStringList all;
    form.report.forEachMemo([&](MemoView& m) { all << m.lines.join(QLatin1Char('|')); });
    EXPECT_TRUE(all.contains(QStringLiteral("SDNN (pt)|(mseg., pt)")));
    EXPECT_TRUE(all.contains(QStringLiteral("Média: [HEART_RATE/avgBPMvalue]")));
    // Lines the catalogue lacks stay as they are.
    EXPECT_TRUE(all.contains(QStringLiteral("Intervalo NN |(mseg., pt)")));
    EXPECT_EQ(form.report.findObject(QStringLiteral("SDNN24Trend"))->className(), QStringLiteral("TfrTrendView"));
    holter::i18n::setLanguage("es");
}

TEST(ReportLanguage, ReportLanguageDuringPreparationAndBackAfterwards)
{
    ReportLocale locale;
    ReportStudy s;
    s.db.setConfig("language/report", "pt");
    TFormHolterReport form(&s.db);
    std::string during;
    form.report.setOnGetValue([&](const QString& name, Value& v) {
        during = holter::i18n::language();
        form.reportGetValue(name, v);
    });
    form.prepareReport(s.study);
    EXPECT_EQ(during, "pt");
    EXPECT_EQ(holter::i18n::language(), "es");
    const QStringList lines = preparedLines(form.report);
    EXPECT_TRUE(lines.contains(QStringLiteral("Frequência cardíaca")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total de batimentos classificados: 0")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Frecuencia cardíaca")));
}

TEST(ReportLanguage, BackAlsoWhenPreparationFails)
{
    ReportLocale locale;
    ReportStudy s;
    s.db.setConfig("language/report", "pt");
    TFormHolterReport form(&s.db);
    form.report.setOnEnterRect([](QStringList&, View&) { throw std::runtime_error("broken"); });
    EXPECT_THROW(form.prepareReport(s.study), std::runtime_error);
    EXPECT_EQ(holter::i18n::language(), "es");
}

TEST(ReportLanguage, WithoutAKeyTheSystemLanguageDecides)
{
    ReportStudy s;
    const std::string system = reportLanguage(&s.db);
    EXPECT_TRUE(system == "en" || system == "es" || system == "it" || system == "pt") << system;
    s.db.setConfig("language/report", "it");
    EXPECT_EQ(reportLanguage(&s.db), "it");
    EXPECT_EQ(reportLanguage(nullptr), system);
}
