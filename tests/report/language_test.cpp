// The report prints in its own language and leaves the program's in force,
// also while it is being made.
#include "model/holterReportData.h"
#include "platform/dateText.h"
#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/Page.h"
#include "platform/report/PreparedPage.h"
#include "report/Frgettext.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

using namespace holter::rpt;

namespace {

QStringList preparedLines(const Report& r)
{
    QStringList out;
    for (int p = 0; p < r.preparedPageCount(); ++p)
        for (int i = 0; i < r.preparedPage(p).objectCount(); ++i) {
            // createView returns an owned view for object i, freed at the end of each pass, and
            // the dynamic_cast keeps only the memos.
            const auto v = r.preparedPage(p).createView(i);
            if (auto* m = dynamic_cast<MemoView*>(v.get()))
                out << m->lines;
        }
    return out;
}

} // namespace

// Translation rewrites each memo line on its own, so a two-line memo joined with '|' reads "SDNN
// (pt)|(mseg., pt)", while views that are not memos keep their class.
TEST(ReportLanguage, MemosAreTranslatedLineByLineAndViewsSkipped)
{
    ReportLocale locale;
    TFormHolterReport form(nullptr);
    // A graphic view is inserted first so the test can check that translateReportMemos leaves
    // non-memo objects alone: SDNN24Trend must still be a TfrTrendView afterwards.
    form.insertGraphicView(QStringLiteral("MemoSDNN24Trend"), QStringLiteral("TfrTrendView"),
                           QStringLiteral("SDNN24Trend"));
    // Gathers the lines of every memo on every prepared page, page by page and in object order;
    // other kinds of view add nothing, so the list holds only the printed memo text.
    translateReportMemos(form.report, holter::i18n::Catalogs("pt"));
    QStringList all;
    form.report.forEachMemo([&](MemoView& m) { all << m.lines.join(QLatin1Char('|')); });
    EXPECT_TRUE(all.contains(QStringLiteral("SDNN (pt)|(mseg., pt)")));
    // The bracketed variable name passes through untouched, so the report can still fill it in
    // when it prepares.
    EXPECT_TRUE(all.contains(QStringLiteral("Média: [HEART_RATE/avgBPMvalue]")));
    // Lines the catalogue lacks stay as they are.
    EXPECT_TRUE(all.contains(QStringLiteral("Intervalo NN |(mseg., pt)")));
    EXPECT_EQ(form.report.findObject(QStringLiteral("SDNN24Trend"))->className(), QStringLiteral("TfrTrendView"));
    EXPECT_EQ(holter::i18n::language(), "es");
}

TEST(ReportLanguage, TheInterfaceKeepsItsLanguageWhileAReportIsMadeInAnother)
{
    ReportLocale locale;
    ReportStudy s;
    s.db.setConfig("language/report", "pt");
    TFormHolterReport form(&s.db);
    std::string during;
    QString interfaceText;
    // The value hook runs in the middle of prepareReport, so it samples the process language and a
    // report-domain lookup while the report is being made in Portuguese.
    form.report.setOnGetValue([&](const QString& name, Value& v) {
        during = holter::i18n::language();
        // What a window repainted meanwhile, or another thread, would show.
        interfaceText = QString::fromStdString(
            holter::i18n::translate(holter::i18n::kReportDomain, "Frecuencia cardíaca"));
        // Hands the request on to the form's own lookup, so the report still gets its values after
        // the sampling.
        form.reportGetValue(name, v);
    });
    form.prepareReport(s.study);
    EXPECT_EQ(during, "es");
    EXPECT_EQ(interfaceText, QStringLiteral("Frecuencia cardíaca"));
    EXPECT_EQ(holter::i18n::language(), "es");
    const QStringList lines = preparedLines(form.report);
    // The prepared memos carry the Portuguese title and count line and never the Spanish title, so
    // the report used its own language while the interface kept Spanish.
    EXPECT_TRUE(lines.contains(QStringLiteral("Frequência cardíaca")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total de batimentos classificados: 0")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Frecuencia cardíaca")));
}

// An exception thrown while a view is entered leaves prepareReport, and the process language is
// back at "es" all the same.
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

// The report's catalogs read as gettext reads them for that language.
TEST(ReportLanguage, CatalogsLookUpAsGettextForTheirLanguage)
{
    ReportLocale locale;
    using holter::i18n::Catalogs;
    const char* report = holter::i18n::kReportDomain;
    struct Case {
        const char* language;
        const char* domain;
        const char* id;
        const char* expected;
    };
    // Region, encoding and modifier suffixes fall back to "pt", and in "xx:pt" the listed language
    // that has a catalog is used; unknown languages, "C", an unknown domain and an id with no
    // entry all return the id unchanged.
    const Case cases[] = {
        {"pt", report, "Frecuencia cardíaca", "Frequência cardíaca"},
        {"pt_BR", report, "Frecuencia cardíaca", "Frequência cardíaca"},
        {"pt_BR.UTF-8@x", report, "SDNN", "SDNN (pt)"},
        {"xx:pt", report, "SDNN", "SDNN (pt)"},
        {"es", report, "Frecuencia cardíaca", "Frecuencia cardíaca"},
        {"xx", report, "SDNN", "SDNN"},
        {"C", report, "SDNN", "SDNN"},
        {"pt", report, "Intervalo NN ", "Intervalo NN "},
        {"pt", holter::i18n::kTypeLabelsDomain, "%V", "V"},
        {"pt", "NoSuchDomain", "SDNN", "SDNN"},
        {"pt", report, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Catalogs(c.language).translate(c.domain, c.id), c.expected) << c.language << " " << c.id;
    // The format translation keeps the leading and trailing newlines and the %i conversion in
    // place.
    EXPECT_EQ(Catalogs("pt").translateFormat(report, "\nTotal de latidos clasificados: %i\n"),
              "\nTotal de batimentos classificados: %i\n");

    // Forms of a count by the catalog's rule (Portuguese: one for 0 and 1).
    const holter::i18n::PluralId pauses = holter::i18n::pluralId("Pausas: %i evento", "Pausas: %i eventos");
    holter::i18n::setLanguage("pt");
    for (unsigned long n : {0UL, 1UL, 2UL, 7UL}) {
        const std::string form = Catalogs("pt").translatePlural(report, pauses, n);
        // Portuguese uses the singular for 0 and 1, so n=0 and n=1 give "evento (pt)" while 2 and
        // 7 give "eventos (pt)".
        EXPECT_EQ(form, n > 1 ? "Pausas: %i eventos (pt)" : "Pausas: %i evento (pt)") << n;
        // The process-wide translatePlural, with "pt" set just above, must agree with the catalog
        // object for every n.
        EXPECT_EQ(form, holter::i18n::translatePlural(report, pauses, n)) << n;
        // Spanish has no entry for this pair, so the ids come back, and only n=1 takes the
        // singular: n=0 gives pauses.many.
        EXPECT_EQ(Catalogs("es").translatePlural(report, pauses, n), n == 1 ? pauses.one : pauses.many) << n;
    }
    // A plain lookup of the singular id finds the singular form of the plural entry.
    EXPECT_EQ(Catalogs("pt").translate(report, "Pausas: %i evento"), "Pausas: %i evento (pt)");

    // Every line of the template and every message, as the process's
    // gettext gives them in each language.
    TFormHolterReport form(nullptr);
    QStringList ids;
    form.report.forEachMemo([&](MemoView& m) { ids << m.lines; });
    // The ids are every line of the template's memos plus one warning message.
    ids << QStringLiteral("Advertencia: no se pudo abrir el archivo con el logo de la institución: ");
    for (const char* language : {"pt", "es", "it"}) {
        const Catalogs catalogs(language);
        // The process language is switched each round, so both lookups are asked in the same
        // language; ASSERT stops at the first line where they differ.
        holter::i18n::setLanguage(language);
        for (const QString& id : ids) {
            const QByteArray bytes = id.toUtf8();
            ASSERT_EQ(catalogs.translate(report, bytes.constData()), holter::i18n::translate(report, bytes.constData()))
                << language << " " << bytes.constData();
        }
    }
    // Puts "es" back so later tests find the language they expect.
    holter::i18n::setLanguage("es");
}

TEST(ReportLanguage, WithoutAKeyTheSystemLanguageDecides)
{
    ReportStudy s;
    // Without the language/report key the answer comes from the system, which must be one of the
    // four languages; the key overrides it, and a null database gives the same as a missing key.
    const std::string system = reportLanguage(&s.db);
    EXPECT_TRUE(system == "en" || system == "es" || system == "it" || system == "pt") << system;
    s.db.setConfig("language/report", "it");
    EXPECT_EQ(reportLanguage(&s.db), "it");
    EXPECT_EQ(reportLanguage(nullptr), system);
}

// Whatever the locale's short time, the report reads one clock: its hour
// rows and clocks are on the 24-hour one, so the recording's start and a
// full-disclosure page's start are too ("1/1/2026 08:00", not "8:00 AM"
// beside "08:12:30").
TEST(ReportLanguage, EveryTimeOfDayIsOnTheTwentyFourHourClockInEachLocale)
{
    ReportLocale fixed;
    // The lookbehind keeps a match from starting in the middle of a longer number, so group 1
    // holds all of the hour's digits and a one-digit hour such as "8:00" is caught.
    static const QRegularExpression clock(QStringLiteral("(?<![0-9])([0-9]{1,2}):[0-9]{2}"));
    for (const char* name : {"en_US", "es_ES", "it_IT", "pt_BR"}) {
        const QLocale locale(QString::fromLatin1(name));
        QLocale::setDefault(locale);
        ReportStudy s(120.0, "20260101080000");
        s.study->reportData->setOption("printFullDisclosure", "true");
        TFormHolterReport form(&s.db);
        form.prepareReport(s.study);
        const QStringList lines = preparedLines(form.report);
        // The expected start is the locale's short date followed by the 24-hour " 08:00" of the
        // recording's 08:00:00 start.
        const QString start = holter::shortDateText(QDate(2026, 1, 1), locale) + QStringLiteral(" 08:00");
        EXPECT_TRUE(lines.contains(start)) << name << ": " << lines.join(QLatin1Char('|')).toStdString();
        // With full disclosure on, exactly one line carries the start followed by " hs.".
        EXPECT_TRUE(lines.filter(start + QStringLiteral(" hs.")).size() == 1) << name;
        int clocks = 0;
        for (const QString& line : lines) {
            // Empty AM/PM markers are skipped, since every line contains the empty string.
            for (const QString& noon : {locale.amText(), locale.pmText()})
                EXPECT_FALSE(!noon.isEmpty() && line.contains(noon)) << name << ": " << line.toStdString();
            for (auto m = clock.globalMatch(line); m.hasNext(); ++clocks)
                EXPECT_EQ(m.next().capturedLength(1), 2) << name << ": " << line.toStdString();
        }
        // More than three clocks must be found, so the two-digit checks cannot pass on an empty
        // report.
        EXPECT_GT(clocks, 3) << name;
    }
}
