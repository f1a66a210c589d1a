#pragma once
// Translation of the report's texts: the template keeps them in its own
// pages, out of reach of the widgets' translation, so the generator has them
// translated here in the report's catalogue.
#include "platform/report/Report.h"

namespace holter::i18n {
class Catalogs;
}

// Replaces every line of every memo of every page by its translation in the
// "HolterReport" catalogue of the report's language; each line is one
// message id, bracketed variables included. A line with a count takes the
// form of its number, the value `values` gives its last variable (many when
// there is no handler or the value is no whole number). Other objects stay
// as they are.
void translateReportMemos(holter::rpt::Report& report, const holter::i18n::Catalogs& language,
                          const holter::rpt::GetValueHandler& values = {});
