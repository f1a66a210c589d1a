#pragma once
// A small study for the report and hour-table tests: two minutes of
// two-lead ECG, every analysis registered and sized for 24 hours, and results
// set by hand so a test states exactly what is read.
#include "analysis/analysisRegistration.h"
#include "analysis/channelResult.h"
#include "analysis/holterAnalysis.h"
#include "analysis/trend.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "support/acquiredStudy.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ReportStudy {
public:
    explicit ReportStudy(double seconds = 120.0, const std::string& start = "20090617143005")
    {
        study = newAcquiredStudy(db, 250, seconds, start);
        analyses = registerAnalyses(*study, db);
        for (auto& a : analyses) {
            a->setHours(24);
            a->start();
        }
    }
    ~ReportStudy() { unregisterAnalyses(*study, analyses); }
    ReportStudy(const ReportStudy&) = delete;
    ReportStudy& operator=(const ReportStudy&) = delete;

    template <class T>
    T& result(const char* analysis, const char* name) const
    {
        THolterAnalysis* a = study->getAnalysis(analysis);
        T* r = a ? dynamic_cast<T*>(a->getResult(name)) : nullptr;
        if (!r)
            throw std::logic_error(std::string("no result ") + analysis + "/" + name);
        return *r;
    }
    template <class T>
    T& channel(const char* analysis, const char* name, int c) const
    {
        return *result<TChannelResult<T>>(analysis, name).channel(c);
    }

    // Values of the hourly groups of a group trend, from hour 0 on.
    static void setGroups(TGroupTrend& t, const std::vector<double>& values, double length = 3600.0)
    {
        t.setup(length, static_cast<int>(values.size()));
        t.groupValues = values;
    }
    static void setPoints(TTrend& t, const std::vector<double>& values, double step = 3600.0)
    {
        t.reset();
        for (std::size_t i = 0; i < values.size(); ++i)
            t.add(static_cast<double>(i) * step, values[i]);
    }

    void addBeat(double time, int classId = 0)
    {
        TBeat b;
        b.time = time;
        b.duration = 0.1;
        b.classId = classId;
        study->beats->addBeat(b);
    }

    ScopedTypeLabels labels;
    TempDir dir;
    TRawFileHolterDatabase db{dir.path() / "HOLTER.DB", dir.path() / "settings.ini"};
    THolterStudy* study = nullptr;
    std::vector<std::unique_ptr<THolterAnalysis>> analyses;
};
