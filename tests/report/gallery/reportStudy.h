#pragma once
// The realistic study dressed as a user's report shows it: a patient, a
// doctor, an institution, the first hour of full disclosure and two events
// (a pause and a longer one); and its report prepared as on 2026-12-12.
#include "model/holterEvent.h"
#include "model/holterReportData.h"
#include "report/fHolterReport.h"
#include "support/realisticStudy.h"

#include <QDate>

#include <memory>

namespace gallery {

inline void dressForReport(RealisticStudy& s, const char* longEventText)
{
    THolterStudy& st = *s.study;
    st.properties["patient/name"] = "María José";
    st.properties["patient/surname"] = "Núñez";
    st.properties["patient/gender"] = "F";
    st.properties["patient/age"] = "63";
    st.properties["doctorName"] = "Dra. Peña";
    st.studyDateTime = "20261211000000";
    s.db.setConfig("institution/name", "Clínica del Sur");
    THolterReportData& d = *st.reportData;
    d.setOption("fullDisclosureStartTime", "08:18");
    d.setOption("fullDisclosureEndTime", "09:18");
    if (st.events->getCount() == 0) {
        THolterEvent* pause = st.events->addEvent();
        pause->start = RealisticStudy::kPauseAt - 3.0;
        pause->length = 6.0;
        pause->setDescription("Pausa");
        THolterEvent* long_ = st.events->addEvent();
        long_->start = 1800.0;
        long_->length = 20.0;
        long_->setDescription(longEventText);
    }
}

inline std::unique_ptr<TFormHolterReport> preparedReport(RealisticStudy& s)
{
    auto form = std::make_unique<TFormHolterReport>(&s.db);
    form->report.setPrintDate(QDate(2026, 12, 12));
    form->prepareReport(s.study);
    return form;
}

} // namespace gallery
