#include "report/ui/fReportOptions.h"

#include "model/holterReportData.h"
#include "model/printOptionKeys.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/dateTime.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "report/reportSections.h"
#include "support/fileSizeLimit.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>

using holter::encodeDateTime;

namespace {

// 2026-12-11 08:17:43, the realistic study's start.
const double kStart = encodeDateTime(2026, 12, 11, 8, 17, 43);

QDateTime at(double dateTime) { return holter::toQDateTime(dateTime); }

// The full-disclosure range the pickers show.
QDateTime rangeStart(const TFormReportOptions& d) { return QDateTime(d.dtpDateStart->date(), d.dtpTimeStart->time()); }
QDateTime rangeEnd(const TFormReportOptions& d) { return QDateTime(d.dtpDateEnd->date(), d.dtpTimeEnd->time()); }

void expectOptions(const std::map<std::string, std::string>& options,
                   std::initializer_list<std::pair<const char*, const char*>> expected)
{
    for (const auto& [key, value] : expected)
        EXPECT_EQ(options.at(key), value) << key;
}

struct OptionsTest : ::testing::Test {
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    TXmlFileHolterReportData data{(dir.path() / "report.xml").string(), true};
    ScriptedMessages messages;
    QLocale previousLocale;

    OptionsTest()
    {
        testApp();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }
    ~OptionsTest() override { QLocale::setDefault(previousLocale); }

    static int run(TFormReportOptions& dialog, std::function<void()> script)
    {
        QTimer::singleShot(0, std::move(script));
        return dialog.exec();
    }

    // Every option the dialog reads or writes.
    std::map<std::string, std::string> snapshot(THolterReportData& d) const
    {
        std::map<std::string, std::string> out;
        for (const char* key : kPrintOptionKeys)
            out[key] = d.getOption(key);
        for (const char* key : {"fullDisclosureStartDateTime", "fullDisclosureEndDateTime"})
            out[key] = d.getOption(key);
        return out;
    }

    // The file as another reader sees it.
    std::map<std::string, std::string> onDisk() const
    {
        TXmlFileHolterReportData reread(data.getPath(), false);
        return snapshot(reread);
    }
};

} // namespace

TEST(ReportOptionRange, PickersTakeTheOptionOrTheFallback)
{
    QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    const double fallback = 1234.5;
    const double late = encodeDateTime(2026, 12, 11, 23, 0, 0);
    const struct {
        const char* name;
        const char* dateTime;
        const char* hour;
        double start;
        double expected;
    } cases[] = {
        {"ISO date-time", "2026-12-11T09:30:00", "", kStart, encodeDateTime(2026, 12, 11, 9, 30)},
        {"ISO wins over the hour", "2026-12-11T09:30:00", "22:00", kStart, encodeDateTime(2026, 12, 11, 9, 30)},
        {"locale date-time of older files", "11/12/26 10:15:00", "", kStart, encodeDateTime(2026, 12, 11, 10, 15)},
        {"unreadable date-time", "mañana", "22:00", kStart, fallback},
        {"hour after the start, same day", "", "09:30", kStart, encodeDateTime(2026, 12, 11, 9, 30)},
        {"hour before the start, next day", "", "08:00", kStart, encodeDateTime(2026, 12, 12, 8, 0)},
        {"22:00 for a start at 23:00", "", "22:00", late, encodeDateTime(2026, 12, 12, 22, 0)},
        {"hour with blanks and seconds", "", " 7: 5:30", kStart, encodeDateTime(2026, 12, 12, 7, 5)},
        {"unreadable hour", "", "22h", kStart, fallback},
        {"nothing", "", "", kStart, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double t = holter::rangeOptionDateTime(c.dateTime, c.hour, c.start, fallback);
        EXPECT_EQ(at(t), at(c.expected));
    }
    QLocale::setDefault(previous);
}

TEST(ReportOptionAmplitude, CommaReadsAsTheDecimalPoint)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"2.5", 2.5}, {"2,5", 2.5}, {" 1.5x", 1.5}, {"0", 0}, {"-1", -1}, {"", 0}, {"abc", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(holter::amplitudeFactor(c.text), c.value) << c.text;
}

TEST_F(OptionsTest, LoadsTheOptionsOfItsStudy)
{
    TFormReportOptions dialog(nullptr, &db, data, kStart, 3);
    // A study with everything set.
    data.setOption("printBradyTable", "FALSE");
    data.setOption("printQTGraphic", "no");
    data.setOption("printCompleteEvent", "True");
    data.setOption("printFullDisclosure", "true");
    data.setOption("fullDisclosureStartDateTime", "2026-12-11T09:00:00");
    data.setOption("fullDisclosureEndDateTime", "2026-12-11T09:40:00");
    data.setOption("fullDisclosureMinutesPerPage", "60");
    data.setOption("fullDisclosurePrintChannel(1)", "TRUE");
    data.setOption("fullDisclosureHeightFactor", "1.5");
    run(dialog, [&] {
        EXPECT_TRUE(dialog.sectionBox("printSummaryTable")->isChecked());
        EXPECT_FALSE(dialog.sectionBox("printBradyTable")->isChecked());
        EXPECT_FALSE(dialog.sectionBox("printQTGraphic")->isChecked());
        EXPECT_TRUE(dialog.sectionBox("printPRGraphic")->isChecked());
        EXPECT_TRUE(dialog.rbPrintCompleteEventTrue->isChecked());
        EXPECT_TRUE(dialog.checkPrintFullDisclosure->isChecked());
        EXPECT_TRUE(dialog.dtpDateEnd->isEnabled());
        EXPECT_EQ(rangeStart(dialog), at(encodeDateTime(2026, 12, 11, 9, 0)));
        EXPECT_EQ(rangeEnd(dialog), at(encodeDateTime(2026, 12, 11, 9, 40)));
        EXPECT_EQ(dialog.comboFullDisclosureMinPerPage->currentText(), "60");
        EXPECT_FALSE(dialog.checkFullDisclosurePrintChannel1->isChecked());
        EXPECT_TRUE(dialog.checkFullDisclosurePrintChannel2->isChecked());
        // In the user's numbers: Spanish writes a decimal comma.
        EXPECT_EQ(dialog.comboFullDisclosureHeightFactor->currentText(), "1,5");
        dialog.btCancel->click();
    });

    // The next study has no range, an unknown page length and a bad factor:
    // the range starts at its own recording, the rest falls back.
    TXmlFileHolterReportData other((dir.path() / "other.xml").string(), true);
    other.setOption("fullDisclosureMinutesPerPage", "45");
    other.setOption("fullDisclosureHeightFactor", "0");
    const double otherStart = encodeDateTime(2026, 11, 3, 22, 10, 0);
    TFormReportOptions next(nullptr, &db, other, otherStart, 3);
    EXPECT_EQ(run(next,
                  [&] {
                      EXPECT_TRUE(next.rbPrintCompleteEventFalse->isChecked());
                      EXPECT_FALSE(next.checkPrintFullDisclosure->isChecked());
                      EXPECT_FALSE(next.dtpDateEnd->isEnabled());
                      EXPECT_FALSE(next.lbFullDisclosureHint->isEnabled());
                      EXPECT_EQ(rangeStart(next), at(otherStart));
                      EXPECT_EQ(rangeEnd(next), at(otherStart + 1.0 / 24));
                      EXPECT_EQ(next.comboFullDisclosureMinPerPage->currentText(), "20");
                      // A factor that is no amplitude is not shown.
                      EXPECT_NE(next.comboFullDisclosureHeightFactor->currentText(), "0");
                      // Ticking the box enables its controls.
                      next.checkPrintFullDisclosure->click();
                      EXPECT_TRUE(next.dtpDateEnd->isEnabled());
                      EXPECT_TRUE(next.comboFullDisclosureHeightFactor->isEnabled());
                      next.btCancel->click();
                  }),
              2);
    EXPECT_EQ(other.getOption("printFullDisclosure"), "false");

    // Shown again, a range option that does not read shows the default
    // range, not the pickers of the showing before.
    data.setOption("fullDisclosureStartDateTime", "el martes");
    data.setOption("fullDisclosureEndDateTime", "");
    data.setOption("fullDisclosureEndTime", "7");
    run(dialog, [&] {
        EXPECT_EQ(rangeStart(dialog), at(kStart));
        EXPECT_EQ(rangeEnd(dialog), at(kStart + 1.0 / 24));
        dialog.btCancel->click();
    });
}

TEST_F(OptionsTest, OkWithoutFullDisclosureWritesTheFlagsOnly)
{
    data.setOption("fullDisclosureStartDateTime", "2026-12-11T09:00:00");
    data.setOption("fullDisclosureMinutesPerPage", "60");
    data.setOption("fullDisclosurePrintChannel(0)", "true");
    data.setOption("fullDisclosureHeightFactor", "3.0");
    data.save();
    TFormReportOptions dialog(nullptr, &db, data, kStart, 3);
    EXPECT_EQ(run(dialog,
                  [&] {
                      dialog.sectionBox("printSTTable")->setChecked(false);
                      dialog.sectionBox("printHRVFreqGraphic")->setChecked(false);
                      dialog.rbPrintCompleteEventTrue->setChecked(true);
                      // Changed but not taken: the box is clear.
                      dialog.comboFullDisclosureMinPerPage->setCurrentIndex(1);
                      dialog.checkFullDisclosurePrintChannel1->setChecked(false);
                      dialog.btOK->click();
                  }),
              1);
    EXPECT_TRUE(messages.texts.empty());
    auto expected = snapshot(data);
    const auto disk = onDisk();
    EXPECT_EQ(disk, expected);
    expectOptions(disk, {{"printSTTable", "false"},
                         {"printHRVFreqGraphic", "false"},
                         {"printSummaryTable", "true"},
                         {"printCompleteEvent", "true"},
                         {"printFullDisclosure", "false"},
                         {"fullDisclosureStartDateTime", "2026-12-11T09:00:00"},
                         {"fullDisclosureMinutesPerPage", "60"},
                         {"fullDisclosurePrintChannel(0)", "true"},
                         {"fullDisclosureHeightFactor", "3.0"}});
    // The 24 listed options became the defaults of new studies.
    for (const char* key : kPrintOptionKeys)
        EXPECT_EQ(db.getDefaultReportOption(key), data.getOption(key)) << key;
}

TEST_F(OptionsTest, OkWithFullDisclosureWritesTheRangeAsIso)
{
    TFormReportOptions dialog(nullptr, &db, data, kStart, 3);
    EXPECT_EQ(run(dialog,
                  [&] {
                      dialog.checkPrintFullDisclosure->click();
                      dialog.dtpDateStart->setDate(QDate(2026, 12, 11));
                      dialog.dtpTimeStart->setTime(QTime(9, 5));
                      dialog.dtpDateEnd->setDate(QDate(2026, 12, 11));
                      dialog.dtpTimeEnd->setTime(QTime(9, 45));
                      dialog.comboFullDisclosureMinPerPage->setCurrentIndex(1);
                      dialog.checkFullDisclosurePrintChannel2->setChecked(true);
                      dialog.checkFullDisclosurePrintChannel3->setChecked(true);
                      // Typed with the comma of a Spanish keyboard.
                      dialog.comboFullDisclosureHeightFactor->setEditText("2,5");
                      dialog.btOK->click();
                  }),
              1);
    const auto disk = onDisk();
    expectOptions(disk, {{"printFullDisclosure", "true"},
                         {"fullDisclosureStartDateTime", "2026-12-11T09:05:00"},
                         {"fullDisclosureEndDateTime", "2026-12-11T09:45:00"},
                         {"fullDisclosureMinutesPerPage", "30"},
                         {"fullDisclosurePrintChannel(0)", "false"},
                         {"fullDisclosurePrintChannel(1)", "true"},
                         {"fullDisclosurePrintChannel(2)", "true"},
                         {"fullDisclosureHeightFactor", "2.5"}});
    EXPECT_EQ(db.getDefaultReportOption("fullDisclosureHeightFactor"), "2.5");

    // What was written reads back into the same controls.
    run(dialog, [&] {
        EXPECT_EQ(dialog.dtpTimeStart->time(), QTime(9, 5));
        EXPECT_EQ(dialog.dtpTimeEnd->time(), QTime(9, 45));
        EXPECT_EQ(dialog.comboFullDisclosureMinPerPage->currentText(), "30");
        EXPECT_EQ(dialog.comboFullDisclosureHeightFactor->currentText(), "2,5");
        dialog.btCancel->click();
    });
}

// Options the disk refused: the failure is told, the dialog stays, and
// once cancelled the study's options are what is stored, so neither the
// report nor a later save of its data takes the refused ones.
TEST_F(OptionsTest, OptionsTheDiskRefusedAreTakenBack)
{
    data.setOption("printSTTable", "true");
    data.save();
    const auto stored = snapshot(data);
    TFormReportOptions dialog(nullptr, &db, data, kStart, 3);
    EXPECT_EQ(run(dialog,
                  [&] {
                      dialog.sectionBox("printSTTable")->setChecked(false);
                      {
                          FileSizeLimit full(16);
                          dialog.btOK->click();
                      }
                      EXPECT_TRUE(dialog.isVisible());
                      dialog.btCancel->click();
                  }),
              2);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(snapshot(data), stored);
    data.save();
    EXPECT_EQ(onDisk(), stored);
}

TEST_F(OptionsTest, ARefusedOkWritesNothing)
{
    data.setOption("fullDisclosurePrintChannel(0)", "true");
    data.save();
    using Spoil = std::function<void(TFormReportOptions&)>;
    using Focus = std::function<QWidget*(TFormReportOptions&)>;
    const char* const laterEnd = "La fecha/hora final debe ser posterior a la inicial";
    const char* const positiveFactor = "Debe ingresar un número positivo para el factor de amplitud";
    const Focus endDate = [](TFormReportOptions& d) { return d.dtpDateEnd; };
    const Focus factorBox = [](TFormReportOptions& d) { return d.comboFullDisclosureHeightFactor; };
    auto factor = [](const char* text) -> Spoil {
        return [text](TFormReportOptions& d) { d.comboFullDisclosureHeightFactor->setEditText(text); };
    };
    const struct {
        const char* name;
        Spoil spoil;
        const char* message;
        Focus focus;
    } cases[] = {
        {"start equals end",
         [](TFormReportOptions& d) {
             d.dtpDateEnd->setDate(d.dtpDateStart->date());
             d.dtpTimeEnd->setTime(d.dtpTimeStart->time());
         },
         laterEnd, endDate},
        {"end before start", [](TFormReportOptions& d) { d.dtpDateEnd->setDate(d.dtpDateStart->date().addDays(-1)); },
         laterEnd, endDate},
        {"no channel", [](TFormReportOptions& d) { d.checkFullDisclosurePrintChannel1->setChecked(false); },
         "Debe seleccionar al menos un canal para imprimir", nullptr},
        {"amplitude 0", factor("0"), positiveFactor, factorBox},
        {"amplitude -1", factor("-1"), positiveFactor, factorBox},
        {"amplitude empty", factor(""), positiveFactor, factorBox},
    };
    TFormReportOptions dialog(nullptr, &db, data, kStart, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.texts.clear();
        const auto before = snapshot(data);
        bool stayedOpen = false;
        bool focused = true;
        EXPECT_EQ(run(dialog,
                      [&] {
                          dialog.checkPrintFullDisclosure->click();
                          dialog.sectionBox("printSummaryTable")->setChecked(false);
                          c.spoil(dialog);
                          dialog.btOK->click();
                          stayedOpen = dialog.isVisible();
                          if (c.focus)
                              focused = dialog.focusWidget() == c.focus(dialog) ||
                                        c.focus(dialog)->isAncestorOf(dialog.focusWidget());
                          dialog.btCancel->click();
                      }),
                  2);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], c.message);
        // Neither the flags before the fault nor the range were taken.
        EXPECT_EQ(snapshot(data), before);
        EXPECT_EQ(onDisk(), before);
        EXPECT_EQ(db.getDefaultReportOption("printSummaryTable"), "true");
    }
}


// A section added to the report gets a check box in its group, and new
// studies start with its option.
TEST_F(OptionsTest, EverySectionHasItsBoxAndADefault)
{
    TFormReportOptions dialog(nullptr, &db, data, kStart, 3);
    for (const holter::ReportSection& section : holter::reportSections()) {
        EXPECT_NE(std::find(kPrintOptionKeys.begin(), kPrintOptionKeys.end(), std::string_view(section.key)),
                  kPrintOptionKeys.end())
            << section.key;
        QCheckBox* box = dialog.sectionBox(section.key);
        if (section.kind == holter::ReportSection::Other) {
            EXPECT_EQ(box, nullptr) << section.key;
            continue;
        }
        ASSERT_NE(box, nullptr) << section.key;
        EXPECT_EQ(box->text().toStdString(), holter::i18n::tr(section.caption)) << section.key;
    }
    EXPECT_EQ(dialog.sectionBox("fullDisclosureMinutesPerPage"), nullptr);
}
