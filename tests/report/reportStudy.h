#pragma once
// The report tests' study (support/reportStudy.h) and the locale they read in.
#include "platform/i18n.h"
#include "support/reportStudy.h"

#include <QLocale>

// The report tests read short dates and numbers in one fixed locale and
// translate with their own catalogues.
class ReportLocale {
public:
    ReportLocale() : saved_(QLocale())
    {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        holter::i18n::initialize(HOLTER_TEST_REPORT_LOCALE_DIR);
        holter::i18n::setLanguage("es");
    }
    ~ReportLocale() { QLocale::setDefault(saved_); }
    ReportLocale(const ReportLocale&) = delete;
    ReportLocale& operator=(const ReportLocale&) = delete;

private:
    QLocale saved_;
};
