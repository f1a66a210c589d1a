// The whole report of the realistic study in each language the program ships
// a report catalog for: the texts come out translated, none is cut off by a
// wording longer than the Spanish one, and the PDF reads in that language.
// Pages are saved as shots (holterReport-<lang>-pageNN) for a look.
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/PreparedPage.h"
#include "platform/report/Report.h"
#include "platform/report/reportUnits.h"
#include "report/TfrPDFExportFilter2.h"
#include "report/fHolterReport.h"
#include "reportStudy.h"
#include "support/realisticStudy.h"
#include "support/reportReadBack.h"
#include "support/shots.h"
#include "support/tempDir.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

using namespace holter::rpt;

namespace {

struct LanguageCase {
    const char* language;
    std::vector<const char*> shown; // texts of the catalog the PDF must hold
};

// The study's two hours analysed label its tables.
const LanguageCase kCases[] = {
    {"en", {"Heart rate", "Ventricular ectopic beats", "Longest run:", "Total classified beats", "2-hour summary",
            "Heart rate variability", "QT interval analysis", "Printed:", "Page 15"}},
    {"it", {"Frequenza cardiaca", "Extrasistoli ventricolari", "Tachicardia più lunga:", "Totale battiti classificati",
            "Riepilogo 2 h", "Variabilità della frequenza cardiaca", "Analisi dell'intervallo QT", "Stampato:",
            "Pagina 15"}},
    {"pt", {"Frequência cardíaca", "Extrassístoles ventriculares", "Taquicardia mais longa:",
            "Total de batimentos classificados", "Resumo 2 h", "Variabilidade da frequência cardíaca",
            "Análise do intervalo QT", "Impresso:", "Página 15"}},
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.language; }

// Spanish texts of the template that no other language keeps.
const char* const kSpanishOnly[] = {"Frecuencia cardíaca", "Extrasístoles", "latidos clasificados", "Sumario",
                                    "Hoja ", "Impreso:"};

// The tool's output, empty when it failed.
QByteArray run(const QString& program, const QStringList& args)
{
    const testsupport::ToolRun r = testsupport::runTool(program, args);
    return r.exitCode == 0 ? r.out : QByteArray();
}

bool haveTools() { return testsupport::haveTools({"pdftoppm", "pdftotext"}); }

RealisticStudy& study()
{
    static RealisticStudy s;
    return s;
}

// The printed memos whose text does not fit: a line running past an edge
// (the clip cuts it), a word wider than its line (the wrap cuts it) or lines
// dropped below the bottom. One line "page N: text" each.
std::string cutOffTexts(const Report& report)
{
    QImage unitImage(1, 1, QImage::Format_RGB32);
    const int dpm = int(std::lround(kUnitsPerMm * 1000.0));
    unitImage.setDotsPerMeterX(dpm);
    unitImage.setDotsPerMeterY(dpm);
    QStringList out;
    for (int p = 0; p < report.preparedPageCount(); ++p) {
        const PreparedPage& page = report.preparedPage(p);
        for (int i = 0; i < page.objectCount(); ++i) {
            const auto view = page.createView(i);
            auto* memo = dynamic_cast<MemoView*>(view.get());
            if (!memo || !memo->visible || memo->rotated() || memo->lines.isEmpty())
                continue;
            const QFontMetricsF fm(qtFont(memo->font, memo->font.size), &unitImage);
            QString printed, given;
            bool outside = false;
            for (const PlacedLine& line : memo->placed) {
                const double width = fm.horizontalAdvance(line.text);
                outside = outside || line.x < memo->x || line.x + width > memo->x + memo->dx + 1;
                printed += line.text;
            }
            given = memo->lines.join(QString());
            // Blanks and line breaks are where the wrap splits.
            for (QString* t : {&printed, &given})
                t->remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
            // The wrap cuts a word wider than the line by characters.
            bool wideWord = false;
            for (const QString& line : memo->lines)
                for (const QString& word : line.split(QRegularExpression(QStringLiteral("[ \n]"))))
                    wideWord = wideWord || (memo->wordWrap && fm.horizontalAdvance(word) > memo->dx - 2 * MemoView::kGap);
            if (outside || wideWord || printed != given)
                out << QStringLiteral("page %1: %2").arg(p + 1).arg(memo->lines.join(QStringLiteral(" | ")));
        }
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

class HolterReportLanguages : public ::testing::TestWithParam<LanguageCase> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
        holter::i18n::setLanguage("es");
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // The realistic study's report with every part printed, in `language`.
    std::unique_ptr<TFormHolterReport> prepared(const std::string& language)
    {
        RealisticStudy& s = study();
        THolterStudy& st = *s.study;
        gallery::dressForReport(s, "Palpitaciones");
        st.properties["conclusion"] = "{\\rtf1\\ansi Sinus rhythm.\\par}";
        s.db.setConfig("language/report", language);
        THolterReportData& d = *st.reportData;
        for (const char* k : {"printSummaryTable", "printBradyTable", "printBPMGraphic", "printRRGraphic",
                              "printPVCGraphic", "printPSVCGraphic", "printSTGraphic", "printSTTable",
                              "printHRVTimeGraphic", "printHRVTimeTable", "printHRVFreqGraphic", "printHRVFreqTable",
                              "printQTGraphic", "printPRGraphic", "printCompleteEvent", "printFullDisclosure",
                              "fullDisclosurePrintChannel(0)", "fullDisclosurePrintChannel(1)"})
            d.setOption(k, "true");
        return gallery::preparedReport(s);
    }
};

} // namespace

TEST_F(HolterReportLanguages, SpanishLayoutCutsNothingOff)
{
    const auto form = prepared("es");
    EXPECT_EQ(cutOffTexts(form->report), "");
}

TEST_P(HolterReportLanguages, TranslatedAndNothingCutOff)
{
    const LanguageCase& c = GetParam();
    const auto form = prepared(c.language);
    EXPECT_TRUE(form->warnings().isEmpty());
    EXPECT_EQ(holter::i18n::language(), "es");
    EXPECT_EQ(cutOffTexts(form->report), "") << c.language;
    EXPECT_EQ(form->report.preparedPageCount(), 15);

    if (!haveTools())
        GTEST_SKIP() << "poppler-utils not installed";
    TempDir dir;
    const QString pdf = QString::fromStdString((dir.path() / "report.pdf").string());
    form->report.exportTo([](QIODevice& o, const Report& r) { return std::make_unique<TfrPDFExportFilter2>(o, r); },
                          pdf);
    const QString text = QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"}));
    ASSERT_FALSE(text.isEmpty());
    for (const char* shown : c.shown)
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << c.language << ": " << shown;
    for (const char* spanish : kSpanishOnly)
        EXPECT_FALSE(text.contains(QString::fromUtf8(spanish))) << c.language << ": " << spanish;
    if (testsupport::shotsFolder().isEmpty())
        return;
    const QString prefix = QString::fromStdString((dir.path() / "page").string());
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"), pdf, prefix});
    for (int page = 1; page <= form->report.preparedPageCount(); ++page) {
        const QImage image(prefix + QStringLiteral("-%1.png").arg(page, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(image.isNull()) << page;
        testsupport::saveShot(image, QStringLiteral("holterReport-%1-page%2")
                                         .arg(QLatin1String(c.language))
                                         .arg(page, 2, 10, QLatin1Char('0')));
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogs, HolterReportLanguages, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.language); });
