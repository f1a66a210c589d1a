#include "report/ui/fReportDataEditor.h"

#include "model/holterReportData.h"
#include "platform/errors.h"
#include "platform/i18n.h"
#include "report/reportFigures.h"
#include "support/fileSizeLimit.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/tempDir.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace {

struct DataEditorTest : ::testing::Test {
    TempDir dir;
    TXmlFileHolterReportData data{(dir.path() / "report.xml").string(), true};

    DataEditorTest() { testApp(); }

    static int run(TFormReportDataEditor& dialog, std::function<void()> script)
    {
        QTimer::singleShot(0, std::move(script));
        return dialog.exec();
    }
    // The row of a key on a study of three channels or more.
    static int rowOf(const char* key)
    {
        const auto& rows = holter::reportDataRows();
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[std::size_t(i)].key == key)
                return i;
        return -1;
    }
    static void type(TFormReportDataEditor& dialog, const char* key, const QString& value)
    {
        dialog.dataGrid->item(rowOf(key), 1)->setText(value);
    }
};

} // namespace

TEST_F(DataEditorTest, ShowsTheSixtyRowsWithTheStoredValues)
{
    data.setUserData("HRV/RMSSD_AWAKE", "41");
    data.setOption("printSTTable", "false"); // an option is no user value
    TFormReportDataEditor dialog(nullptr, data, 3);
    run(dialog, [&] {
        ASSERT_EQ(dialog.dataGrid->rowCount(), 60);
        std::set<QString> labels;
        for (int i = 0; i < 60; ++i) {
            labels.insert(dialog.dataGrid->item(i, 0)->text());
            EXPECT_FALSE(dialog.dataGrid->item(i, 0)->flags() & Qt::ItemIsEditable) << i;
            EXPECT_TRUE(dialog.dataGrid->item(i, 1)->flags() & Qt::ItemIsEditable) << i;
        }
        EXPECT_EQ(labels.size(), 60u);
        const struct {
            const char* key;
            const char* label;
        } rows[] = {
            {"HEART_RATE/avgBPMvalue", "Frecuencia cardíaca promedio 24 hs."},
            {"PAUSE/PAUSE_COUNT", "Cantidad total de pausas"},
            {"HRV/SDNN", "SDNN 24 hs."},
            {"HRV/SDNN_IDX", "SDNN index 24 hs."},
            {"HRV/HRV_INDEX", "HRV index"},
            {"HRV/TINN_INDEX", "TINN index"},
            {"HRV/RMSSD_AWAKE", "RMSSD vigilia"},
            {"HRV/TOTAL_POWER_ASLEEP", "Potencia total sueño"},
            {"HRV/LF_HF_RATIO", "Razón LF/HF 24 hs."},
            {"HRV/LF_HF_RATIO_ASLEEP", "Razón LF/HF sueño"},
        };
        for (const auto& r : rows)
            EXPECT_EQ(dialog.dataGrid->item(rowOf(r.key), 0)->text().toStdString(), r.label);
        EXPECT_EQ(rowOf("HEART_RATE/avgBPMvalue"), 0);
        EXPECT_EQ(rowOf("HRV/LF_HF_RATIO_ASLEEP"), 59);
        EXPECT_EQ(dialog.dataGrid->item(rowOf("HRV/RMSSD_AWAKE"), 1)->text(), "41");
        EXPECT_EQ(dialog.dataGrid->item(rowOf("HRV/SDNN"), 1)->text(), "");
        EXPECT_EQ(dialog.dataGrid->columnWidth(0), 300);
        EXPECT_EQ(dialog.dataGrid->columnWidth(1), 100);
        EXPECT_EQ(dialog.dataGrid->rowHeight(5), 18);
        dialog.btCancel->click();
    });
}

TEST_F(DataEditorTest, EachDialogKeepsTheLabelsOfTheLanguageItWasCreatedIn)
{
    holter::i18n::initialize(HOLTER_TEST_LOCALE_DIR);
    holter::i18n::setLanguage("it");
    TFormReportDataEditor italian(nullptr, data, 3);
    holter::i18n::setLanguage("es");
    TFormReportDataEditor spanish(nullptr, data, 3);
    const std::pair<TFormReportDataEditor*, const char*> cases[] = {
        {&italian, "Potenza totale sonno"},
        {&spanish, "Potencia total sueño"},
    };
    for (const auto& [dialog, label] : cases) {
        run(*dialog, [&] {
            EXPECT_EQ(dialog->dataGrid->item(rowOf("HRV/TOTAL_POWER_ASLEEP"), 0)->text().toStdString(), label);
            dialog->btCancel->click();
        });
    }
}

// Values the disk refused: told, the dialog stays, and once cancelled the
// study's data are what is stored, for the report and for a later save.
TEST_F(DataEditorTest, ValuesTheDiskRefusedAreTakenBack)
{
    ScriptedMessages messages;
    data.setUserData("PVC/TotalCount", "12");
    data.save();
    TFormReportDataEditor dialog(nullptr, data, 3);
    EXPECT_EQ(run(dialog,
                  [&] {
                      type(dialog, "PVC/TotalCount", "");
                      type(dialog, "HEART_RATE/avgBPMvalue", "75");
                      {
                          FileSizeLimit full(16);
                          dialog.btOK->click();
                      }
                      EXPECT_TRUE(dialog.isVisible());
                      dialog.btCancel->click();
                  }),
              2);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(data.getUserData("PVC/TotalCount"), "12");
    EXPECT_FALSE(data.hasUserData("HEART_RATE/avgBPMvalue"));
    data.save();
    TXmlFileHolterReportData reread(data.getPath(), false);
    EXPECT_EQ(reread.getUserData("PVC/TotalCount"), "12");
    EXPECT_FALSE(reread.hasUserData("HEART_RATE/avgBPMvalue"));
}

TEST_F(DataEditorTest, OkStoresTrimmedValuesAndBlankCellsRemoveThem)
{
    data.setUserData("PVC/TotalCount", "12");
    data.setUserData("PSVC/TotalCount", "3");
    data.save();
    TFormReportDataEditor dialog(nullptr, data, 3);
    EXPECT_EQ(run(dialog,
                  [&] {
                      type(dialog, "HEART_RATE/avgBPMvalue", "  75\t ");
                      type(dialog, "HEART_RATE/minBPMtimestamp", "de madrugada");
                      type(dialog, "PVC/TotalCount", "");
                      type(dialog, "PSVC/TotalCount", " \t ");
                      dialog.btOK->click();
                  }),
              1);
    // Saved: another reader of the file sees the same.
    TXmlFileHolterReportData reread(data.getPath(), false);
    for (THolterReportData* d : {static_cast<THolterReportData*>(&data), static_cast<THolterReportData*>(&reread)}) {
        EXPECT_EQ(d->getUserData("HEART_RATE/avgBPMvalue"), "75");
        EXPECT_EQ(d->getUserData("HEART_RATE/minBPMtimestamp"), "de madrugada");
        EXPECT_FALSE(d->hasUserData("PVC/TotalCount"));
        EXPECT_FALSE(d->hasUserData("PSVC/TotalCount"));
        EXPECT_FALSE(d->hasUserData("HRV/SDNN"));
    }
}

TEST_F(DataEditorTest, CancelLeavesTheReportDataAndTheNextShowingRereadsIt)
{
    data.setUserData("PVC/PairCount", "4");
    TFormReportDataEditor dialog(nullptr, data, 3);
    EXPECT_EQ(run(dialog,
                  [&] {
                      type(dialog, "PVC/PairCount", "9");
                      type(dialog, "HRV/SDNN", "120");
                      dialog.btCancel->click();
                  }),
              2);
    EXPECT_EQ(data.getUserData("PVC/PairCount"), "4");
    EXPECT_FALSE(data.hasUserData("HRV/SDNN"));
    run(dialog, [&] {
        EXPECT_EQ(dialog.dataGrid->item(rowOf("PVC/PairCount"), 1)->text(), "4");
        EXPECT_EQ(dialog.dataGrid->item(rowOf("HRV/SDNN"), 1)->text(), "");
        dialog.btCancel->click();
    });
}

