#include "report/Frgettext.h"

#include "platform/i18n.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"

#include <QRegularExpression>

namespace {

// A line of the template that carries a count: its singular and its plural
// (the template's own line); the count is the line's last [variable].
constexpr holter::i18n::PluralId reportCount(const char* one, const char* many) { return {one, many}; }

const holter::i18n::PluralId kCountedLines[] = {
    reportCount("Total: [PVC/TotalCount] latido", "Total: [PVC/TotalCount] latidos"),
    reportCount("Bigem.: [PVC/BigeminyCount] evento", "Bigem.: [PVC/BigeminyCount] eventos"),
    reportCount("Pares: [PVC/PairCount] evento", "Pares: [PVC/PairCount] eventos"),
    reportCount("Trigem.: [PVC/TrigeminyCount] evento", "Trigem.: [PVC/TrigeminyCount] eventos"),
    reportCount("Taquicardias: [PVC/RunCount] evento", "Taquicardias: [PVC/RunCount] eventos"),
    reportCount("Total: [PSVC/TotalCount] latido", "Total: [PSVC/TotalCount] latidos"),
    reportCount("Pares: [PSVC/PairCount] evento", "Pares: [PSVC/PairCount] eventos"),
    reportCount("Taquicardias: [PSVC/RunCount] evento", "Taquicardias: [PSVC/RunCount] eventos"),
    reportCount("Bradicardia (FC < [ARRHYTHMIA/bradyBPMLimit] bpm): [ARRHYTHMIA/BRADY_COUNT] evento",
                "Bradicardia (FC < [ARRHYTHMIA/bradyBPMLimit] bpm): [ARRHYTHMIA/BRADY_COUNT] eventos"),
    reportCount("Pausas (RR > [PAUSE/pauseInterval] seg.): [PAUSE/PAUSE_COUNT] evento",
                "Pausas (RR > [PAUSE/pauseInterval] seg.): [PAUSE/PAUSE_COUNT] eventos"),
};

const holter::i18n::PluralId* countedLine(const QByteArray& line)
{
    for (const holter::i18n::PluralId& id : kCountedLines)
        if (line == id.many)
            return &id;
    return nullptr;
}

// The count a line's last [variable] prints; a value that is no whole
// number (a text the user typed) reads as many.
unsigned long countOf(const QString& line, const holter::rpt::GetValueHandler& values)
{
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]*)\\]"));
    QString name;
    for (auto it = variable.globalMatch(line); it.hasNext();)
        name = it.next().captured(1);
    holter::rpt::Value value;
    if (values)
        values(name, value);
    if (const auto* number = std::get_if<long long>(&value))
        return *number < 0 ? 0UL : static_cast<unsigned long>(*number);
    if (const auto* text = std::get_if<QString>(&value)) {
        bool whole = false;
        const long long n = text->trimmed().toLongLong(&whole);
        if (whole)
            return n < 0 ? 0UL : static_cast<unsigned long>(n);
    }
    return 2;
}

} // namespace

void translateReportMemos(holter::rpt::Report& report, const holter::i18n::Catalogs& language,
                          const holter::rpt::GetValueHandler& values)
{
    report.forEachMemo([&](holter::rpt::MemoView& memo) {
        for (QString& line : memo.lines) {
            const QByteArray id = line.toUtf8();
            if (const holter::i18n::PluralId* counted = countedLine(id))
                line = QString::fromStdString(
                    language.translatePlural(holter::i18n::kReportDomain, *counted, countOf(line, values)));
            else
                line = QString::fromStdString(language.translate(holter::i18n::kReportDomain, id.constData()));
        }
    });
}
