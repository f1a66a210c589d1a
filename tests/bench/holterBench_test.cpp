// holter-bench on a minute of generated ECG in the system's recording format:
// every generated beat the system can read comes back once in the beats CSV
// at its R time, with the type of its shape.
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "support/fileBytes.h"
#include "support/syntheticEcg.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Expected {
    double rTime;
    char type;
};

// Normal beats every 0.8 s, every fifth a wide premature one at 0.5 s with
// a compensatory pause after it, and every 13th a narrow premature one at 0.55 s.
std::vector<synth::Beat> rhythm(double seconds, std::vector<Expected>& expected)
{
    std::vector<synth::Beat> beats;
    double t = 0.6;
    for (int i = 0; t < seconds - 1.0; ++i) {
        synth::Shape shape = synth::Shape::Normal;
        double rr = 0.8;
        char type = 'N';
        if (i % 5 == 4) {
            shape = synth::Shape::Wide;
            rr = 0.5;
            type = 'V';
        } else if (i % 13 == 7) {
            rr = 0.55;
            type = 'S';
        } else if (i % 5 == 0 && i > 0) {
            rr = 1.1;
        }
        t += rr;
        beats.push_back({t, shape});
        expected.push_back({t, type});
    }
    return beats;
}

// A recording file: the 4096-byte header, NUL-padded, then interleaved
// samples; `application` is the header's last element.
void writeRecording(const fs::path& path, const synth::Options& o, const std::vector<synth::Beat>& beats,
                    const std::string& application = "")
{
    std::string channels;
    for (int c = 0; c < o.leads; ++c)
        channels += "<channel id=\"" + std::to_string(c) + "\" name=\"D" + std::to_string(c + 1) + "\"/>";
    std::string header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                         "<holterFile version=\"1\" offsetToData=\"4096\"><studyID>0</studyID>"
                         "<patientID>0</patientID><studyDateTime>20260101103000</studyDateTime>"
                         "<recordingDateTime>20260101103000</recordingDateTime>"
                         "<patient><name>Prueba</name><surname>Sintética</surname></patient>"
                         "<ecg><sampleFormat>signed char</sampleFormat><channels>"
                         + std::to_string(o.leads) + "</channels><samplingRate>" + std::to_string(o.rate)
                         + "</samplingRate><resolution>8</resolution><gain min=\"-4.00\" max=\"4.00\"/>"
                           "<channelList count=\""
                         + std::to_string(o.leads) + "\">" + channels + "</channelList></ecg>" + application + "</holterFile>";
    header.resize(4096, '\0');
    const std::string frames = synth::interleave(synth::render(beats, o));
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.write(frames.data(), static_cast<std::streamsize>(frames.size()));
    ASSERT_TRUE(out.good());
}

struct Detected {
    double rTime;
    char type;
};

std::vector<Detected> readCsv(const fs::path& path)
{
    std::vector<Detected> beats;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        if (comma == std::string::npos || comma + 1 >= line.size())
            continue;
        beats.push_back({std::stod(line.substr(0, comma)), line[comma + 1]});
    }
    return beats;
}

// The seconds of an output line "<key>: <seconds> s"; 0 when there is none.
double secondsOf(const std::string& output, const std::string& key)
{
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ": ", 0) == 0)
            return std::stod(line.substr(key.size() + 2));
    return 0.0;
}

double readableSeconds(const std::string& output)
{
    return secondsOf(output, "readable");
}

// The comma-separated fields of a line; an empty field stays empty.
std::vector<std::string> csvFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string f; std::getline(split, f, ',');)
        fields.push_back(f);
    return fields;
}

// Runs holter-bench; its exit code and standard output.
int runBench(const QStringList& args, std::string& output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QString::fromUtf8(HOLTER_BENCH_EXE), args);
    if (!p.waitForFinished(-1))
        return -1;
    output = p.readAllStandardOutput().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The same minute at the processing rate and at a rate that is resampled.
class HolterBenchProcess : public ::testing::TestWithParam<int> {};

TEST_P(HolterBenchProcess, BeatsCsvMatchesTheGeneratedBeats)
{
    TempDir dir;
    synth::Options o;
    o.rate = GetParam();
    o.seconds = 60.0;
    o.noiseSteps = 1.0;
    std::vector<Expected> expected;
    const auto beats = rhythm(o.seconds, expected);
    const fs::path recording = dir.path() / "minute.hol";
    writeRecording(recording, o, beats);

    const fs::path csv = dir.path() / "beats.csv";
    const fs::path results = dir.path() / "results.txt";
    std::string output;
    ASSERT_EQ(runBench({"process", QString::fromStdString(recording.string()), "--db",
                        QString::fromStdString((dir.path() / "db").string()), "--beats-csv",
                        QString::fromStdString(csv.string()), "--results", QString::fromStdString(results.string())},
                       output),
              0)
        << output;

    // Only the whole blocks of the stored signal are read; a beat needs its
    // successor before it is reported.
    const double readable = readableSeconds(output);
    ASSERT_GT(readable, 45.0) << output;
    // What is printed as processed is what was read, not the whole minute.
    EXPECT_NEAR(secondsOf(output, "processed"), readable, 0.05) << output;
    const std::vector<Detected> detected = readCsv(csv);
    ASSERT_FALSE(detected.empty());

    std::vector<bool> used(detected.size(), false);
    int checked = 0;
    std::map<char, int> wrongType;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].rTime > readable - 1.5)
            break;
        int match = -1;
        for (size_t j = 0; j < detected.size(); ++j)
            if (!used[j] && std::fabs(detected[j].rTime - expected[i].rTime) <= 0.05)
                match = static_cast<int>(j);
        ASSERT_GE(match, 0) << "no beat detected at " << expected[i].rTime << " s";
        used[static_cast<size_t>(match)] = true;
        ++checked;
        // The first beat has no RR interval to judge prematurity by.
        if (i > 0 && detected[static_cast<size_t>(match)].type != expected[i].type)
            ++wrongType[expected[i].type];
    }
    EXPECT_GT(checked, 50);
    for (size_t j = 0; j < detected.size(); ++j)
        EXPECT_TRUE(used[j] || detected[j].rTime > readable - 1.5) << "extra beat at " << detected[j].rTime << " s";
    EXPECT_EQ(wrongType['N'], 0);
    // The mean RR sets aside one short and one long interval: a V beat whose
    // ten earlier intervals hold the short interval of an S beat (no
    // compensatory pause) reads less early than the other V beats and may end
    // alone in its class, which is never called V.
    EXPECT_LE(wrongType['V'], 1);
    EXPECT_EQ(wrongType['S'], 0);

    // Every analysis ran and reports its results.
    std::ifstream in(results);
    std::map<std::string, std::string> named;
    std::string name, value;
    while (in >> name >> value)
        named[name] = value;
    for (const char* key : {"HEART_RATE/BPM_TREND", "PVC/RUN_EVENTS", "PSVC/PAIR_EVENTS", "ST/STLEVEL_TREND[0]",
                            "BIGEMINY/BIGEMINY_EVENTS", "TRIGEMINY/TRIGEMINY_EVENTS", "PAUSE/PAUSE_COUNT",
                            "ARRHYTHMIA/BRADY_EVENTS", "PR/PR_TREND[0]", "HRV/SDNN", "QT/QT_TREND[0]"})
        EXPECT_TRUE(named.count(key)) << key;
    // One hour of results for a one-minute recording: 120 half-minute groups.
    EXPECT_EQ(named["HEART_RATE/BPM_TREND"], "120");
}

INSTANTIATE_TEST_SUITE_P(Rates, HolterBenchProcess, ::testing::Values(250, 360));

// The delineated points of one lead: a line per beat, positions at 250 Hz
// whatever the recording's rate, the QRS boundaries around the R wave.
class HolterBenchDelineate : public ::testing::TestWithParam<int> {};

TEST_P(HolterBenchDelineate, MarksOneLineAtEachBeat)
{
    TempDir dir;
    synth::Options o;
    o.rate = GetParam();
    o.seconds = 40.0;
    std::vector<Expected> expected;
    const fs::path recording = dir.path() / "minute.hol";
    writeRecording(recording, o, rhythm(o.seconds, expected));
    const fs::path csv = dir.path() / "marks.csv";
    std::string output;
    ASSERT_EQ(runBench({"delineate", QString::fromStdString(recording.string()), "--lead", "1", "--marks-csv",
                        QString::fromStdString(csv.string())},
                       output),
              0);

    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "sample,pOnset,pPeak,pEnd,qrsOnset,qrsEnd,tOnset,tPeak,tEnd");
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> fields = csvFields(line);
        fields.resize(9);
        rows.push_back(fields);
    }
    // Whole blocks of 4096 samples at 250 Hz are read, and a beat is
    // reported once its successor is found.
    const double readable = 4096.0 * int(o.seconds * 250 / 4096) / 250;
    size_t row = 0;
    for (const Expected& e : expected) {
        if (e.rTime > readable - 1.5)
            break;
        ASSERT_LT(row, rows.size()) << "no beat at " << e.rTime << " s";
        const int sample = std::stoi(rows[row][0]);
        EXPECT_NEAR(sample / 250.0, e.rTime, 0.05);
        ASSERT_FALSE(rows[row][4].empty() || rows[row][5].empty()) << "beat at " << e.rTime << " s";
        EXPECT_LT(std::stoi(rows[row][4]), sample);
        EXPECT_GT(std::stoi(rows[row][5]), sample);
        ++row;
    }
    EXPECT_GT(row, 30u);
}

INSTANTIATE_TEST_SUITE_P(Rates, HolterBenchDelineate, ::testing::Values(250, 360));

// The measures of every beat: its ST level per lead in mm, on the lead that
// carries the shift, and the boundaries that lead delineated around its R wave.
// Read at the processing rate and resampled.
void checkMeasures(int rate)
{
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    TempDir dir;
    synth::Options o;
    o.rate = rate;
    o.seconds = 40.0;
    o.stShift[1] = -6; // lead 1 depressed, lead 0 on the baseline
    const fs::path recording = dir.path() / "minute.hol";
    std::vector<Expected> generated;
    writeRecording(recording, o, rhythm(o.seconds, generated));
    const fs::path beatsCsv = dir.path() / "beats.csv";
    const fs::path csv = dir.path() / "measures.csv";
    std::string output;
    ASSERT_EQ(runBench({"process", QString::fromStdString(recording.string()), "--beats-csv",
                        QString::fromStdString(beatsCsv.string()), "--measures-csv", QString::fromStdString(csv.string())},
                       output),
              0)
        << output;

    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "time,label,st0,qrsOnset0,qrsEnd0,tEnd0,st1,qrsOnset1,qrsEnd1,tEnd1");
    const std::vector<Detected> beats = readCsv(beatsCsv);
    const double mmPerStep = 10.0 * 8.0 / 256; // the header's -4 .. 4 mV over 8 bits
    double sum[2] = {};
    int normal = 0;
    size_t row = 0;
    for (; std::getline(in, line); ++row) {
        std::vector<std::string> f = csvFields(line);
        f.resize(10);
        ASSERT_LT(row, beats.size());
        // The same beats as the beats file, in the same order.
        EXPECT_NEAR(std::stod(f[0]), beats[row].rTime, 1e-9);
        ASSERT_EQ(f[1].size(), 1u);
        EXPECT_EQ(f[1][0], beats[row].type);
        if (f[1] != "N" || row == 0)
            continue;
        ++normal;
        const double r = std::stod(f[0]);
        for (int lead = 0; lead < 2; ++lead) {
            const auto* m = &f[static_cast<size_t>(2 + 4 * lead)];
            ASSERT_FALSE(m[0].empty() || m[1].empty() || m[2].empty() || m[3].empty()) << line;
            sum[lead] += std::stod(m[0]);
            EXPECT_LT(std::stod(m[1]), r);
            EXPECT_GT(std::stod(m[2]), r);
            EXPECT_GT(std::stod(m[3]), std::stod(m[2]));
        }
    }
    EXPECT_EQ(row, beats.size());
    ASSERT_GT(normal, 20);
    EXPECT_NEAR(sum[0] / normal, 0.0, 0.1);
    EXPECT_NEAR(sum[1] / normal, -6 * mmPerStep, 0.1);
}

TEST(HolterBench, MeasuresCsvGivesEachBeatsSTLevelAndBoundariesPerLead)
{
    checkMeasures(250);
    checkMeasures(360);
}

// The study is what the workstation's import stores: a file cut short keeps
// the length it really holds, the ECG is the pre-processing's copy (the same
// samples at the dialog's opening settings) with no scratch copy left, and
// the study is processed. A rate the workstation refuses is processed
// without the import, and says so.
TEST(HolterBench, ProcessStoresWhatTheWorkstationsImportStores)
{
    TempDir dir;
    synth::Options o;
    o.rate = 250;
    o.seconds = 30.0;
    std::vector<Expected> expected;
    const fs::path recording = dir.path() / "cut.hol";
    writeRecording(recording, o, rhythm(o.seconds, expected),
                   "<application name=\"t\"><device><recording_length>86400</recording_length></device></application>");
    const fs::path folder = dir.path() / "db";
    std::string output;
    ASSERT_EQ(runBench({"process", QString::fromStdString(recording.string()), "--db",
                        QString::fromStdString(folder.string())},
                       output),
              0)
        << output;
    EXPECT_EQ(output.find("import:"), std::string::npos) << output;

    ScopedTypeLabels labels;
    TRawFileHolterDatabase db(folder, folder / "settings.ini");
    StudyData data;
    ASSERT_TRUE(db.firstStudy(data));
    EXPECT_FALSE(db.nextStudy(data));
    THolterStudy* study = db.openStudy(data.id);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->status, PROCESSED_STUDY);
    EXPECT_EQ(study->deviceProperties["recording_length"], "30");
    const std::string stored =
        readBytes(study->signal->getPath()).substr(static_cast<size_t>(study->signal->getHeaderSize()));
    db.closeStudy(study);
    EXPECT_EQ(stored, readBytes(recording).substr(4096));
    int ecgFiles = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        ecgFiles += entry.path().extension() == ".ecg";
    EXPECT_EQ(ecgFiles, 1);

    o.rate = 360;
    writeRecording(recording, o, rhythm(o.seconds, expected));
    ASSERT_EQ(runBench({"process", QString::fromStdString(recording.string())}, output), 0) << output;
    EXPECT_NE(output.find("import: 360 Hz"), std::string::npos) << output;
}

TEST(HolterBench, RefusesWhatIsNotARecording)
{
    TempDir dir;
    const fs::path notRecording = dir.path() / "notes.txt";
    std::ofstream(notRecording) << "<notes/>";
    std::string output;
    EXPECT_EQ(runBench({"process", QString::fromStdString(notRecording.string())}, output), 1);
    EXPECT_EQ(runBench({"analyse"}, output), 2);
    EXPECT_EQ(runBench({"delineate", QString::fromStdString(notRecording.string())}, output), 2);
    EXPECT_EQ(runBench({"delineate", QString::fromStdString(notRecording.string()), "--marks-csv",
                        QString::fromStdString((dir.path() / "m.csv").string())},
                       output),
              1);
}

// The whole report of a short recording written as a PDF: a valid file
// whose text holds the summary, the hourly table and the full disclosure.
TEST(HolterBench, ReportOfAShortRecording)
{
    for (const char* tool : {"qpdf", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " not installed";
    TempDir dir;
    synth::Options o;
    o.rate = 250;
    o.seconds = 120.0;
    o.noiseSteps = 1.0;
    std::vector<Expected> expected;
    const fs::path recording = dir.path() / "two-minutes.hol";
    writeRecording(recording, o, rhythm(o.seconds, expected));
    const fs::path pdf = dir.path() / "report.pdf";
    std::string output;
    ASSERT_EQ(runBench({"report", QString::fromStdString(recording.string()), "--pdf", QString::fromStdString(pdf.string())},
                       output),
              0)
        << output;
    // Twelve template pages but the events page: no event is flagged.
    for (const char* line : {"preparation: ", "export: ", "pages: 11\n", "pdf: ", "peak resident memory: "})
        EXPECT_NE(output.find(line), std::string::npos) << line << " in " << output;
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(pdf.string())});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // Two minutes analysed: the tables are of one hour.
    for (const char* w : {"Estudio Mirovanta Holter", "Frecuencia cardíaca", "Sumario 1 hs.", "Total de latidos clasificados",
                          "full disclosure"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(w))) << w;
}

} // namespace
