// The cursors of the report's data sets: they hold no data, only the row
// that reportGetValue and reportEnterRect read while a band prints.
#include "report/fHolterReport.h"

#include "model/holterEvent.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "platform/report/View.h"

#include <limits>

namespace {

int eventCount(const THolterStudy* study) { return study && study->events ? study->events->getCount() : 0; }

} // namespace

void TFormHolterReport::dataEventStripsFirst()
{
    const holter::rpt::View* strip = report.findObject(QStringLiteral("EventStripGraphic"));
    // Report units to millimetres, at 25 mm a second.
    stripSeconds = strip ? strip->dx * 0.2777777777777778 / 25.0 : 0.0;
    eventIndex = 0;
    while (eventIndex < eventCount(study) && !study->events->getEvent(eventIndex)->inReport)
        ++eventIndex;
}

void TFormHolterReport::dataEventStripsCheckEOF(bool& eof) const { eof = eventIndex >= eventCount(study); }

void TFormHolterReport::dataEventStripsNext()
{
    ++eventIndex;
    while (eventIndex < eventCount(study) && !study->events->getEvent(eventIndex)->inReport)
        ++eventIndex;
}

void TFormHolterReport::dataEventStripSegmentsCheckEOF(bool& eof) const
{
    const THolterEvent* event = eventIndex < eventCount(study) ? study->events->getEvent(eventIndex) : nullptr;
    // Without a strip width there is no step to continue by; past the
    // recording's end there is no ECG to continue with.
    eof = !printCompleteEvent || stripSeconds <= 0.0 || !event || stripSegment * stripSeconds >= event->length ||
          event->start + stripSegment * stripSeconds >= recordedSeconds();
}

void TFormHolterReport::dataFullDisclosureSegmentsCheckEOF(bool& eof) const
{
    eof = fullDisclosurePageStart - fullDisclosureStart >= fullDisclosureLength ||
          fullDisclosurePageStart >= recordedSeconds();
}

double TFormHolterReport::recordedSeconds() const
{
    if (!study)
        return std::numeric_limits<double>::infinity();
    return study->signal ? study->signal->getDuration() : 0.0;
}

void TFormHolterReport::dataFullDisclosureSegmentsNext()
{
    fullDisclosurePageStart += fullDisclosureRowsPerPage * fullDisclosureSecondsPerRow;
}
