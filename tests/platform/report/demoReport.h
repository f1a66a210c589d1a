/*
 * Builds the demo report that several engine tests share. It loads the template from the Qt
 * resource and drives it from three data sets whose cursors are the group, item and summaryPending
 * fields. The groups set walks kItems, the items set walks the current group's count, and the
 * summary set yields one record. The value callback reads the same cursors, so each value reflects
 * the records in place when it is asked for.
 */
#pragma once
// The demo report of the engine tests, from the template resource
// ":/report/demoReport.xml" over three scripted data sets.
#include "reportFixture.h"

#include <QFile>
#include <QLocale>

#include <array>

struct DemoReport {
    DemoReport()
    {
        // Registered before loading, since a template addin that names an unregistered class fails
        // to load.
        registerTestAddIn();
        // [DATE] prints in the locale's short date form.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QFile file(QStringLiteral(":/report/demoReport.xml"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("demo template resource missing");
        report.loadTemplate(file);
        // A fixed print date keeps the printed date the same on every run.
        report.setPrintDate(QDate(2026, 12, 12));
        report.addDataSet({"groups", [this] { group = 0; }, [this](bool& eof) { eof = group >= int(kItems.size()); },
                           [this] { ++group; }});
        // Group index 1 has a count of 0, so its items set reports eof at once.
        report.addDataSet({"items", [this] { item = 0; }, [this](bool& eof) { eof = item >= kItems[std::size_t(group)]; },
                           [this] { ++item; }});
        report.addDataSet({"summary", [this] { summaryPending = true; }, [this](bool& eof) { eof = !summaryPending; },
                           [this] { summaryPending = false; }});
        // Names not listed leave v as it was. For group index 1 and item index 2, value is (1 + 1)
        // * 100 + 2 = 202 and code is C-4 (2 * 7 = 14, mod 10).
        report.setOnGetValue([this](const QString& name, rpt::Value& v) {
            if (name == "title")
                v = report.title();
            else if (name == "institution")
                v = QStringLiteral("Hospital de demostración\nServicio de Cardiología\nCalle Uno 234");
            else if (name == "group")
                v = QStringLiteral("Grupo %1 (%2 elementos)").arg(group + 1).arg(kItems[std::size_t(group)]);
            else if (name == "item")
                v = QStringLiteral("Elemento %1.%2").arg(group + 1).arg(item + 1);
            else if (name == "value")
                v = static_cast<long long>((group + 1) * 100 + item);
            else if (name == "code")
                v = QStringLiteral("C-%1").arg(item * 7 % 10);
            else if (name == "notes")
                v = QStringLiteral("primera línea\nsegunda línea\ntercera");
        });
        // Every TestAddIn entered gets four values, the last being its width, and its own name as
        // label.
        report.setOnEnterRect([](QStringList&, rpt::View& v) {
            if (auto* graph = dynamic_cast<TestAddIn*>(&v)) {
                graph->values = {1, 2, 3, double(graph->dx)};
                graph->label = graph->name;
            }
        });
    }

    static constexpr std::array<int, 3> kItems{12, 0, 14};
    rpt::Report report;
    int group = 0;
    int item = 0;
    bool summaryPending = false;
};
