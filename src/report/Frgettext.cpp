#include "report/Frgettext.h"

#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"

void translateReportMemos(holter::rpt::Report& report, const holter::i18n::Catalogs& language)
{
    report.forEachMemo([&](holter::rpt::MemoView& memo) {
        for (QString& line : memo.lines) {
            const QByteArray id = line.toUtf8();
            line = QString::fromStdString(language.translate(holter::i18n::kReportDomain, id.constData()));
        }
    });
}
