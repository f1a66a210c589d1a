#include "recorders/recorderEvents.h"

#include "model/holterEvent.h"
#include "platform/i18n.h"

#include <algorithm>

int addRecorderEvents(THolterEventList& events, const double* times, int count, double recordingLength)
{
    const std::string description = holter::i18n::tr("Evento informado por el paciente");
    int added = 0;
    for (int i = 0; i < count; ++i) {
        const double t = times[i];
        // The recorder's table is not checked by the recorder itself: a
        // damaged entry would mark a moment the study does not hold.
        if (t < 0.0 || (recordingLength >= 0.0 && t > recordingLength))
            continue;
        THolterEvent* event = events.addEvent();
        event->start = std::max(0.0, t - kRecorderEventLead);
        event->length = kRecorderEventLength;
        event->setDescription(description.c_str());
        event->inReport = false;
        ++added;
    }
    return added;
}
