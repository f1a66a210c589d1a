#pragma once
// A report view in a plain host window, with a generator that stands in for
// the program's: a three-page report that prints its generation number, the
// study's typed heart rate and the configured letterhead, and that fails on
// request.
#include "platform/settings.h"
#include "model/holterDatabase.h"
#include "model/holterReportData.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "platform/errors.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ui/ReportPreview.h"
#include "platform/report/ui/reportPrinting.h"
#include "report/ui/fReportDataEditor.h"
#include "report/ui/fReportOptions.h"
#include "report/ui/frReport.h"
#include "support/acquiredStudy.h"
#include "support/qtApp.h"
#include "support/scriptedMessages.h"
#include "support/reportReadBack.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <QApplication>
#include <QBuffer>
#include <QIODevice>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

// The save picker's question is kept for the test to read.
struct FrameMessages : ScriptedMessages {
    QString chooseSaveFile(QWidget* parent, const holter::FileQuestion& q) override
    {
        saveQuestion = q;
        return ScriptedMessages::chooseSaveFile(parent, q);
    }
    holter::FileQuestion saveQuestion;
};

struct GeneratorPlan {
    enum Failure { None, ModelFault, UnknownFault };
    Failure nextFailure = None;
    QStringList warnings;
    int made = 0;     // generators created
    int alive = 0;    // generators not yet released
    int prepares = 0; // engine runs
    THolterDatabase* database = nullptr;
};

class FakeGenerator : public IReportGenerator {
public:
    explicit FakeGenerator(GeneratorPlan& plan) : plan(plan), number(++plan.made) { ++plan.alive; }
    ~FakeGenerator() override { --plan.alive; }

    void setFilteredECG(bool filtered) override { this->filtered = filtered; }
    void prepareReport(THolterStudy* study) override
    {
        ++plan.prepares;
        const GeneratorPlan::Failure failure = plan.nextFailure;
        plan.nextFailure = GeneratorPlan::None;
        if (failure == GeneratorPlan::ModelFault)
            throw holter::ModelError("THolterStudy::getAnalysis : sin resultados");
        if (failure == GeneratorPlan::UnknownFault)
            throw 42;
        QByteArray xml = "<report title=\"Prueba\">";
        for (const char* page : {"uno", "dos", "tres"})
            xml += QByteArray("<page width=\"2100\" height=\"2970\" margins=\"54 36 54 36\">"
                              "<band name=\"B") + page + "\" kind=\"masterData\" y=\"0\" height=\"200\"/>"
                   "<memo band=\"B" + page + "\" x=\"54\" y=\"10\" dx=\"600\" dy=\"40\"><font size=\"16\"/>"
                   "<l>Hoja " + page + " de la generación [n]</l></memo>"
                   "<memo band=\"B" + page + "\" x=\"54\" y=\"60\" dx=\"600\" dy=\"90\">"
                   "<l>Frecuencia: [value]</l><l>Encabezado: [heading]</l><l>Filtrado: [filtered]</l></memo></page>";
        xml += "</report>";
        QBuffer in(&xml);
        in.open(QIODevice::ReadOnly);
        report_.loadTemplate(in);
        report_.setOnGetValue([this, study](const QString& name, holter::rpt::Value& value) {
            if (name == "n")
                value = QString::number(number);
            else if (name == "value")
                value = QString::fromStdString(study->reportData->getUserData("HEART_RATE/avgBPMvalue"));
            else if (name == "heading")
                value = QString::fromStdString(plan.database ? plan.database->getConfig("institution/name") : "");
            else if (name == "filtered")
                value = filtered ? QStringLiteral("sí") : QStringLiteral("no");
        });
        report_.prepare();
    }
    QStringList warnings() const override { return plan.warnings; }
    const holter::rpt::Report& report() const override { return report_; }

    GeneratorPlan& plan;
    const int number;
    bool filtered = false;
    holter::rpt::Report report_;
};

using testsupport::preparedText;
using testsupport::TextExport;

// The dialog the report frame has up, if it is one of its own.
inline TFormReportDataEditor* dataEditor()
{
    return qobject_cast<TFormReportDataEditor*>(QApplication::activeModalWidget());
}
inline TFormReportOptions* options() { return qobject_cast<TFormReportOptions*>(QApplication::activeModalWidget()); }

struct FrameHost {
    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    THolterStudy* study = nullptr;
    GeneratorPlan plan;
    FrameMessages messages;
    struct Printed {
        const holter::rpt::Report* report = nullptr;
        int page = -1;
        int times = 0;
        // The printer's failure to raise instead of printing, if any.
        std::optional<holter::rpt::PrintError> failure;
    } printed;
    holter::Settings userSettings{dir.path() / "user.ini"};
    QWidget host;
    TFrameReport* frame = nullptr;

    FrameHost()
    {
        testApp();
        plan.database = &db;
        study = newStudyWithFrames(db, 250, 2, std::string(2 * 250 * 10, '\0'), "20261211081743");
        TFrameReport::Services s;
        s.newGenerator = [this] { return std::make_unique<FakeGenerator>(plan); };
        s.pdfFilter = [](QIODevice& o, const holter::rpt::Report& r) { return std::make_unique<TextExport>(o, r); };
        s.print = [this](const holter::rpt::Report& r, int page) {
            if (printed.failure)
                throw *printed.failure;
            printed.report = &r;
            printed.page = page;
            ++printed.times;
        };
        s.settings = &userSettings;
        frame = new TFrameReport(&host, db, std::move(s));
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        host.resize(1000, 760);
        frame->setStudy(study);
    }
};
