/*
 * Ties the arrhythmia tree's rows to the analyses' event lists and builds their captions.
 * arrhythmiaKinds is a fixed table of eleven rows: rows with code -1 are group headings without an
 * analysis, and the others name the analysis and result through which arrhythmiaEvents finds a
 * TEventList. Captions take each kind's text, its limit from the study's analysis or the default
 * settings, and its event count; row captions add each event's value or duration by code.
 * removePause drops a listed pause and, where it can, the interval before the beat that ends it.
 */
#include "views/arrhythmiaEvents.h"

#include "analysis/analysisRegistration.h"
#include "analysis/arrhythmiaAnalysis.h"
#include "analysis/holterAnalysis.h"
#include "analysis/pauseAnalysis.h"
#include "analysis/result.h"
#include "model/beat.h"
#include "model/holterStudy.h"
#include "platform/errors.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/uiText.h"
#include "analysis/abnormalBeatAnalysis.h"
#include "analysis/bigeminyAnalysis.h"
#include "analysis/trigeminyAnalysis.h"

#include <QLocale>

#include <cmath>
#include <exception>
#include <optional>

namespace holter {

namespace {

QString trFormat(const char* msgid)
{
    return QString::fromStdString(i18n::translateFormat(i18n::kDefaultDomain, msgid));
}

TResult* resultOf(const THolterStudy& study, const char* analysis, const char* result)
{
    THolterAnalysis* a = study.getAnalysis(analysis);
    return a ? a->getResult(result) : nullptr;
}

} // namespace

const std::array<TArrhythmiaKind, kArrhythmiaKindCount>& arrhythmiaKinds()
{
    static const std::array<TArrhythmiaKind, kArrhythmiaKindCount> kinds = {{
        {-1, i18n::textId("Eventos ventriculares"), -1, nullptr, nullptr},
        {0, i18n::textId("Pares ventriculares"), 0, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::PAIR_EVENTS},
        {1, i18n::textId("Taquicardias ventriculares"), 0, TAbnormalBeatAnalysis::PVC, TAbnormalBeatAnalysis::RUN_EVENTS},
        {2, i18n::textId("Bigeminismos"), 0, TBigeminyAnalysis::NAME, TBigeminyAnalysis::EVENTS},
        {3, i18n::textId("Trigeminismos"), 0, TTrigeminyAnalysis::NAME, TTrigeminyAnalysis::EVENTS},
        {-1, i18n::textId("Eventos supra-ventriculares"), -1, nullptr, nullptr},
        {4, i18n::textId("Pares supra-ventriculares"), 5, TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::PAIR_EVENTS},
        {5, i18n::textId("Taquicardias supra-ventriculares"), 5, TAbnormalBeatAnalysis::PSVC, TAbnormalBeatAnalysis::RUN_EVENTS},
        {6, i18n::textId("Pausas RR > %.1f seg."), -1, TPauseAnalysis::NAME, TPauseAnalysis::PAUSE_EVENTS},
        {7, i18n::textId("Bradicardia < %i bpm"), -1, TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::BRADY_EVENTS},
        {8, i18n::textId("Taquicardia > %i bpm"), -1, TArrhythmiaAnalysis::NAME, TArrhythmiaAnalysis::TACHY_EVENTS},
    }};
    return kinds;
}

TEventList* arrhythmiaEvents(const THolterStudy& study, int code)
{
    // Headings never match, having no analysis; a result that is not an event list gives null.
    for (const TArrhythmiaKind& k : arrhythmiaKinds())
        if (k.code == code && k.analysis)
            return dynamic_cast<TEventList*>(resultOf(study, k.analysis, k.result));
    return nullptr;
}

QString arrhythmiaNodeCaption(const THolterStudy& study, int position)
{
    // at throws std::out_of_range for a position outside the table.
    const TArrhythmiaKind& kind = arrhythmiaKinds().at(static_cast<size_t>(position));
    if (kind.code < 0)
        return uiText(kind.text);
    // Without its analysis a kind names the limits the analyses start with.
    const AnalysisSettings defaults;
    QString caption;
    if (kind.code == 6) {
        const auto* pause = dynamic_cast<const TPauseAnalysis*>(study.getAnalysis(TPauseAnalysis::NAME));
        // The interval in the user's numbers ("2,0" in Italian).
        caption = trFormat(kind.text);
        // Replaced as text rather than formatted with asprintf, so the decimal separator follows
        // the locale.
        caption.replace(QStringLiteral("%.1f"),
                        QLocale().toString(pause ? pause->pauseInterval : defaults.pauseInterval, 'f', 1));
    } else if (kind.code == 7 || kind.code == 8) {
        const auto* a = dynamic_cast<const TArrhythmiaAnalysis*>(study.getAnalysis(TArrhythmiaAnalysis::NAME));
        int limit = kind.code == 7 ? (a ? a->bradyBPMLimit : defaults.bradycardiaBPMLimit)
                                   : (a ? a->tachyBPMLimit : defaults.tachycardiaBPMLimit);
        caption = QString::asprintf(trFormat(kind.text).toUtf8().constData(), limit);
    } else {
        caption = uiText(kind.text);
    }
    // No analysis, no list or an empty list all end in the "no events" text.
    const TEventList* events = arrhythmiaEvents(study, kind.code);
    const int n = events ? static_cast<int>(events->events.size()) : 0;
    if (n > 0)
        caption += QString::asprintf(
            i18n::translatePlural(i18n::kDefaultDomain, i18n::pluralId("  (%d evento)", "  (%d eventos)"),
                                  static_cast<unsigned long>(n))
                .c_str(),
            n);
    else
        caption += uiText("  (no se registraron eventos)");
    return caption;
}

QString durationText(const char* pattern, const char* hoursPattern, double seconds)
{
    if (seconds < 3600.0)
        return formatDateTime(uiText(pattern), seconds / 86400.0);
    // The hours go in as quoted text, so a day or more is not wrapped.
    const double hours = std::floor(seconds / 3600.0);
    QString p = uiText(hoursPattern);
    p.replace(QStringLiteral("h:"), QStringLiteral("'%1:'").arg(static_cast<long long>(hours)));
    return formatDateTime(p, (seconds - hours * 3600.0) / 86400.0);
}

QString arrhythmiaRowCaption(int code, const TEvent& e, double recordingStart)
{
    // recordingStart is in days and event times in seconds.
    QString row = formatDateTime(QStringLiteral("hh:nn:ss"), recordingStart + e.time / 86400.0);
    const double d = e.duration;
    switch (code) {
    // Runs show their beat count, episodes their length (seconds below a minute), pauses their
    // length, rate events their rate and length; pairs show only the time.
    case 1:
    case 5:
        row += formatFloat(uiText("  (0 latidos)"), e.value);
        break;
    case 2:
    case 3:
        row += d < 60.0 ? formatFloat(uiText("  (0.0 'seg.')"), d)
                        : durationText(i18n::textId("  (n:ss 'min.')"), i18n::textId("  (h:nn:ss)"), d);
        break;
    case 6:
        row += formatFloat(uiText("  (0.0 'seg.')"), e.value);
        break;
    case 7:
    case 8:
        // The rate and duration patterns split one bracket between them, opened here and closed
        // below.
        row += formatFloat(uiText("  (0 bpm / "), e.value);
        row += d < 60.0 ? formatFloat(uiText("0.0 'seg.')"), d)
                        : durationText(i18n::textId("n:ss 'min.')"), i18n::textId("h:nn:ss)"), d);
        break;
    default:
        break;
    }
    return row;
}

bool removePause(THolterStudy& study, int row)
{
    auto* pause = dynamic_cast<TPauseAnalysis*>(study.getAnalysis(TPauseAnalysis::NAME));
    // An unknown row, or no pause analysis, returns false with nothing changed; pause is non-null
    // past this point.
    const std::optional<double> end = pause ? pause->listedEnd(row) : std::nullopt;
    if (!end)
        return false;
    // The removed pauses follow the beats' times: refused while those are
    // in doubt, as every edit is.
    study.checkEditable();
    // The beat that ends it loses its interval, stored as every edit of the
    // beats is: the rates, the episodes and HRV then leave it out as a whole
    // pass does. A study that takes no edit keeps it listed; an edit made but
    // not stored yet is shown, and told.
    std::exception_ptr notStored;
    TBeat beat;
    // Only a beat exactly at the pause's end loses its interval.
    if (study.beats && study.beats->findBeatAt(*end, beat) && beat.time == *end) {
        try {
            study.removeIntervalBefore(beat.index);
        } catch (const holter::StudyEditError&) {
            notStored = std::current_exception();
        }
    }
    // The pause leaves the list before any stored error is rethrown.
    const bool removed = pause->removePause(row);
    if (notStored)
        std::rethrow_exception(notStored);
    return removed;
}

} // namespace holter
