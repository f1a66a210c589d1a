// The plain parts of "Nuevo estudio" and of the study-data dialog: the
// proposed recording start and battery warning of a card, the new study's
// signal fields, and the recording date-time field.
#include "app/newStudyRecord.h"
#include "app/studyDataEdit.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "platform/errors.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace holter;

namespace {

struct FakeSource : TSource {
    void open() override {}
    bool isActive() override { return false; }
    int getProgress() override { return 100; }
    int read(void*, int) override { return 0; }
    void close() override {}
    int getChannelCount() override { return 3; }
    int getSamplingRate() override { return 250; }
    int getBytesPerSample() override { return 1; }
    int getBitsPerSample() override { return 8; }
    double getMinValue() override { return -1.25; }
    double getMaxValue() override { return 1.25; }
    const char* getProperty(const char* key) override
    {
        auto it = properties.find(key);
        return it == properties.end() ? "" : it->second.c_str();
    }
    std::map<std::string, std::string> properties;
};

} // namespace

TEST(NewStudyRecord, TheCardsDateIsProposedElseYesterdayAtMidnight)
{
    const QDate today(2026, 12, 12);
    const QDateTime yesterday(QDate(2026, 12, 11), QTime(0, 0));
    struct Case {
        const char* card;
        QDateTime expected;
    } cases[] = {
        {"20090616083000", QDateTime(QDate(2009, 6, 16), QTime(8, 30, 0))},
        {"20090616083045", QDateTime(QDate(2009, 6, 16), QTime(8, 30, 45))},
        {"", yesterday},
        {"2009061608", yesterday},      // five numbers only
        {"20091316083000", yesterday},  // month 13
        {"20090616253000", yesterday},  // hour 25
        {"garbage!!", yesterday},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposedRecordingStart(c.card, today), c.expected) << c.card;
}

TEST(NewStudyRecord, BatteryWarningNamesHoursAndMinutesOfTheMark)
{
    const double mark = 5 * 3600 + 7 * 60 + 30;
    EXPECT_EQ(batteryWarning(mark, false),
              "ADVERTENCIA: la carga de la batería es reducida\n(1.4V a las 5:07 horas de grabación).");
    EXPECT_EQ(batteryWarning(mark, true),
              "ADVERTENCIA: la grabación se detuvo a las 5:07 horas\npor haberse agotado la batería.");
    EXPECT_EQ(batteryWarning(59, false),
              "ADVERTENCIA: la carga de la batería es reducida\n(1.4V a las 0:00 horas de grabación).");
    EXPECT_EQ(batteryWarning(25 * 3600 + 59, false),
              "ADVERTENCIA: la carga de la batería es reducida\n(1.4V a las 25:00 horas de grabación).");
    EXPECT_EQ(batteryWarning(0, false), "");
}

struct SignalFieldsTest : ::testing::Test {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    FakeSource source;
};

TEST_F(SignalFieldsTest, GainFromTheUserOrTheRecorderAndThreeNamedChannels)
{
    struct Case {
        const char* userGain;
        const char* gain;
        const char* leads[3];
        const char* min;
        const char* max;
        const char* names;
    } cases[] = {
        {"1", "2.5", {"I", "", "III"}, "-2.50", "2.50", "0=I;1=Canal 2;2=III"},
        {"0", "2.5", {"", "", ""}, "-1.25", "1.25", "0=Canal 1;1=Canal 2;2=Canal 3"},
        {"", "9", {"V1", "V5", "a;b"}, "-1.25", "1.25", "0=V1;1=V5;2=ab"},
        {"2", "", {"", "", ""}, "-4.00", "4.00", "0=Canal 1;1=Canal 2;2=Canal 3"}, // the default gain
        {"yes", "3", {"", "", ""}, "-1.25", "1.25", "0=Canal 1;1=Canal 2;2=Canal 3"}, // not an integer: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        db.setConfig("adquisition/userDefinedECGGain", c.userGain);
        db.setConfig("adquisition/ECGGain", c.gain);
        db.setConfig("adquisition/lead1", c.leads[0]);
        db.setConfig("adquisition/lead2", c.leads[1]);
        db.setConfig("adquisition/lead3", c.leads[2]);
        StudyData record;
        fillSignalFields(record, source, db);
        EXPECT_EQ(record.ECGSampleFormat, "signed char");
        EXPECT_EQ(record.ECGChannels, "3");
        EXPECT_EQ(record.ECGSamplingRate, "250");
        EXPECT_EQ(record.ECGResolution, "8");
        EXPECT_EQ(record.ECGGainMin, c.min);
        EXPECT_EQ(record.ECGGainMax, c.max);
        EXPECT_EQ(record.ECGChannelNames, c.names);
    }
}

TEST_F(SignalFieldsTest, TheStudyKeepsTheChannelNamesAndTheRecordersProperties)
{
    db.setConfig("adquisition/lead2", "");
    db.setConfig("adquisition/lead1", "I");
    PatientData patient;
    db.addPatient(patient);
    StudyData record;
    record.patientId = patient.id;
    fillSignalFields(record, source, db);
    THolterStudy* study = db.createStudy(record);
    for (size_t i = 0; i < kDeviceProperties.size(); ++i)
        source.properties[kDeviceProperties[i]] = "value " + std::to_string(i);
    source.properties["comments"] = "not copied";
    copyDeviceProperties(source, *study);
    EXPECT_EQ(study->deviceProperties.size(), 14u);
    EXPECT_EQ(study->deviceProperties["device_type"], "value 0");
    EXPECT_EQ(study->deviceProperties["recording_length"], "value 13");
    EXPECT_EQ(study->deviceProperties.count("comments"), 0u);
    // A new study's ECG file is made anew when it opens: acquired keeps it.
    study->status = ACQUIRED_STUDY;
    db.saveStudy(study);
    const int id = study->id;
    db.closeStudy(study);

    study = db.openStudy(id);
    ASSERT_NE(study, nullptr);
    EXPECT_STREQ(study->signal->channels[0]->getName(), "I");
    EXPECT_STREQ(study->signal->channels[1]->getName(), "Canal 2");
    EXPECT_STREQ(study->signal->channels[2]->getName(), "Canal 3");
    EXPECT_EQ(study->deviceProperties["battery_load"], "value 12");
    db.closeStudy(study);
}

TEST(NewStudyRecord, AnUnknownLinkMakesNoSource)
{
    for (const char* key : {"serial", "", "lpt3"}) {
        try {
            createRecordingSource(key, {});
            FAIL() << key;
        } catch (const HolterError& e) {
            EXPECT_STREQ(e.what(), "El origen de grabación definido no es válido");
        }
    }
}

TEST(StudyDataEdit, TheDateTimeFieldKeepsAnUntouchedValueAndReadsATypedOne)
{
    const QLocale locale(QLocale::Spanish, QLocale::Spain);
    const QDate today(2026, 12, 12);
    const QDateTime stored(QDate(2026, 3, 7), QTime(10, 30, 45));
    const QString shown = dateTimeFieldText(stored, locale);
    ASSERT_EQ(shown, "7/3/2026 " + locale.toString(stored.time(), QLocale::ShortFormat));
    EXPECT_FALSE(shown.contains("45"));
    struct Case {
        QString typed;
        QDateTime expected;
    } cases[] = {
        {shown, stored}, // untouched: the seconds stay
        {"7/3/2026 10:31", QDateTime(QDate(2026, 3, 7), QTime(10, 31, 0))},
        {"7/3/2026 10:31:12", QDateTime(QDate(2026, 3, 7), QTime(10, 31, 12))},
        {"8/3/2026", QDateTime(QDate(2026, 3, 8), QTime(0, 0))},
        {"31/2/2026 10:00", QDateTime()},
        {"", QDateTime()},
        {"mañana", QDateTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readDateTimeField(c.typed, shown, stored, locale, today), c.expected) << c.typed.toStdString();
    // A stored date that is not one: the field must be typed.
    EXPECT_FALSE(recordingDateTimeOf("00000000000000").isValid());
    EXPECT_EQ(dateTimeFieldText(QDateTime(), locale), "");
    EXPECT_FALSE(readDateTimeField("", "", QDateTime(), locale, today).isValid());
    EXPECT_EQ(recordingDateTimeOf("20260307103045"), stored);
    EXPECT_EQ(dateTimeText(stored), "20260307103045");
}

TEST(StudyDataEdit, TheInvalidDateMessageNamesTheUsersPatternsInWords)
{
    // Qt's codes ("d/M/yy H:mm", the year widened) read as the user's words.
    const QLocale locale(QLocale::Spanish, QLocale::Spain);
    EXPECT_EQ(invalidDateTimeMessage(locale).toStdString(),
              "La fecha/hora de inicio de la grabación no es válida.\nDebe ingresar una fecha/hora en formato << "
              "dd/mm/aaaa hh:mm >>");
}

TEST(StudyDataEdit, ABirthDateIsADateNotAfterToday)
{
    const QLocale locale(QLocale::Spanish, QLocale::Spain);
    const QDate today(2026, 12, 12);
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {
        {"", true},           {"  ", true},          {"15/3/1950", true},  {"15/03/50", true},
        {"12/12/2026", true}, {"29/2/2000", true},   {"99/99/1950", false}, {"31/2/1950", false},
        {"13/12/2026", false}, {"1/1/2999", false},  {"15/3/1950 10:00", false}, {"1950", false},
        {"ayer", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(acceptableBirthDate(c.typed, "", locale, today), c.accepted) << c.typed;
    // A stored text shown and left as it was passes as it is.
    EXPECT_TRUE(acceptableBirthDate("1950", "1950", locale, today));
    // The year asked for whole, as every date is shown.
    EXPECT_EQ(invalidBirthDateMessage(locale).toStdString(),
              "La fecha de nacimiento no es válida.\nDebe ingresar una fecha en formato << dd/mm/aaaa >>");
    EXPECT_EQ(invalidBirthDateMessage(QLocale(QLocale::English, QLocale::UnitedStates)).toStdString(),
              "La fecha de nacimiento no es válida.\nDebe ingresar una fecha en formato << mm/dd/aaaa >>");
}

TEST(StudyDataEdit, TheRecordingSourceReadsInTheInterfacesWords)
{
    const std::pair<const char*, const char*> sources[] = {
        {"file", "Archivo importado"},         {"memory card", "Tarjeta de memoria removible"},
        {"lpt1", "Puerto paralelo"},           {"usb", "usb"},
        {"recorder 9", "recorder 9"},
    };
    for (const auto& [kind, shown] : sources)
        EXPECT_EQ(recordingSourceText(kind).toStdString(), shown) << kind;
}
