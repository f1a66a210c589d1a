#include "model/holterStudy.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/holterEvent.h"
#include "model/rawFileSignal.h"
#include "model/runningRR.h"

#include "platform/errorText.h"
#include "platform/errors.h"
#include "platform/i18n.h"

#include <algorithm>
#include <exception>
#include <cstdint>

namespace {

bool isDeleted(const TBeat& beat)
{
    return !beat.valid || beat.classId < 0;
}

// What the user reads when an edit could not be stored: the study, the
// edit, the cause; the edit stays in memory and goes with the next save.
const char* notStoredText(StudyEdit edit)
{
    using holter::i18n::textId;
    switch (edit) {
    case StudyEdit::DeleteBeats:
        return textId("No se pudo guardar la eliminación de latidos del estudio %s: %s. La corrección se ve en "
                      "pantalla pero no quedó guardada: se intentará guardarla de nuevo con la próxima corrección "
                      "y al cerrar el estudio.");
    case StudyEdit::UndeleteBeat:
        return textId("No se pudo guardar la restauración del latido del estudio %s: %s. La corrección se ve en "
                      "pantalla pero no quedó guardada: se intentará guardarla de nuevo con la próxima corrección "
                      "y al cerrar el estudio.");
    case StudyEdit::ReclassifyBeats:
        return textId("No se pudo guardar la reclasificación de latidos del estudio %s: %s. La corrección se ve "
                      "en pantalla pero no quedó guardada: se intentará guardarla de nuevo con la próxima "
                      "corrección y al cerrar el estudio.");
    case StudyEdit::ReclassifyClasses:
        return textId("No se pudo guardar la reclasificación de grupos del estudio %s: %s. La corrección se ve "
                      "en pantalla pero no quedó guardada: se intentará guardarla de nuevo con la próxima "
                      "corrección y al cerrar el estudio.");
    // The list of events shows the event the study holds, marked as not
    // stored; the next save of the list or the close stores it.
    case StudyEdit::StoreEvent:
        return textId("No se pudo guardar el evento del estudio %s: %s. El evento queda en el estudio abierto, "
                      "marcado \"sin guardar\" en la lista de eventos, y se guardará con el próximo evento que se "
                      "guarde o al cerrar el estudio; guardarlo de nuevo no lo duplica.");
    case StudyEdit::RemoveEvent:
        return textId("No se pudo guardar la eliminación del evento del estudio %s: %s. El evento ya no está en el "
                      "estudio abierto, y su eliminación se guardará con el próximo evento que se guarde o al "
                      "cerrar el estudio.");
    case StudyEdit::RemovePause:
        return textId("No se pudo guardar la eliminación de la pausa del estudio %s: %s. La corrección se ve en "
                      "pantalla pero no quedó guardada: se intentará guardarla de nuevo con la próxima corrección "
                      "y al cerrar el estudio.");
    // The record's saves: the open study was put back as its files hold it.
    case StudyEdit::Reprocess:
        return textId("No se pudo guardar el reprocesamiento del estudio %s: %s. El estudio quedó como estaba, "
                      "procesado y con sus correcciones, y no se reprocesó.");
    case StudyEdit::Conclusion:
        return textId("No se pudieron guardar las conclusiones del estudio %s: %s. El estudio quedó como estaba, "
                      "con las conclusiones guardadas antes; el texto editado sigue en pantalla sin guardar.");
    case StudyEdit::StudyDataForm:
        return textId("No se pudieron guardar los datos del estudio %s: %s. El estudio quedó como estaba, con sus "
                      "datos anteriores.");
    case StudyEdit::Gain:
        return textId("No se pudo guardar la ganancia del estudio %s: %s. El estudio quedó como estaba, con su "
                      "ganancia anterior.");
    case StudyEdit::LeadNames:
        return textId("No se pudieron guardar los nombres de las derivaciones del estudio %s: %s. El estudio quedó "
                      "como estaba, con sus nombres anteriores.");
    case StudyEdit::MeasureST:
        break;
    }
    return textId("No se pudo guardar la medición del ST de los latidos del estudio %s: %s. Las mediciones se ven "
                  "en pantalla pero no quedaron guardadas: se intentará guardarlas de nuevo con la próxima "
                  "corrección y al cerrar el estudio.");
}

} // namespace

void storeStudyEdit(int studyId, StudyEdit edit, const std::function<void()>& store)
{
    try {
        store();
    } catch (const holter::SaveNotUndoneError&) {
        throw;  // stored after all, and told so whole
    } catch (const holter::FileError& e) {
        using namespace holter::i18n;
        throw holter::StudyEditError(
            fillIn(translateFormat(kDefaultDomain, notStoredText(edit)), {std::to_string(studyId), holter::causeText(e)}),
            e.path, e.errorNumber);
    }
}

void storeHeldEdits(THolterStudy& study)
{
    std::exception_ptr firstError;
    try {
        if (study.classification)
            study.classification->save();
    } catch (const holter::FileError&) {
        firstError = std::current_exception();
    }
    if (study.events)
        try {
            study.events->save();
        } catch (const holter::FileError&) {
            if (!firstError)
                firstError = std::current_exception();
        }
    if (firstError)
        std::rethrow_exception(firstError);
}

THolterStudy::THolterStudy() = default;

void THolterStudy::checkStorable() const
{
    if (!formatInDoubt(damagedFiles))
        return;
    using namespace holter::i18n;
    throw holter::ModelError(fillIn(
        translateFormat(kDefaultDomain,
                        "No se puede corregir el estudio %s: sus archivos no coinciden en el formato de la "
                        "grabación, y sus latidos y clases no corresponden al formato en que coinciden dos de "
                        "ellos, así que no se sabe cuál es el verdadero. Al abrirlo no se cambió ningún "
                        "archivo. Para corregirlo, recupere el estudio de una copia de seguridad o de un "
                        "archivo de estudio, o pida al servicio técnico que revise el formato de señal de su "
                        "grabación, su archivo de estudio y el índice de estudios."),
        {std::to_string(id)}));
}

void THolterStudy::checkEditable() const
{
    if (!beatsFileInDoubt(damagedFiles))
        return;
    checkStorable();
    using namespace holter::i18n;
    throw holter::ModelError(fillIn(
        translateFormat(kDefaultDomain,
                        "No se puede corregir el estudio %s: al abrirlo, su archivo de latidos no correspondía al "
                        "formato de la grabación, y una corrección lo escribiría con otra forma. Sus latidos se "
                        "pueden ver pero no corregir. Para corregirlo, recupere el estudio de una copia de "
                        "seguridad o de un archivo de estudio, o pida al servicio técnico que le devuelva su "
                        "formato con las copias \".bad\" que quedaron junto a sus archivos."),
        {std::to_string(id)}));
}

void THolterStudy::addAnalysis(const std::string& name, THolterAnalysis* analysis)
{
    if (analyses.count(name))
        throw holter::ModelError("THolterStudy::addAnalysis : ya existe un análisis registrado con el mismo nombre");
    analyses[name] = analysis;
}

THolterAnalysis* THolterStudy::getAnalysis(const std::string& name) const
{
    const auto it = analyses.find(name);
    return it == analyses.end() ? nullptr : it->second;
}

int THolterStudy::channelCount() const
{
    return signal ? std::min(signal->channelCount, static_cast<int>(TBeat::maxChannels)) : 0;
}

// Measured as detection measured it, so that undoing a deletion gives the
// beats back the intervals they had; none across a break.
double THolterStudy::rrInterval(const TBeat& earlier, const TBeat& later) const
{
    return brokenBetween(earlier, later) ? 0.0 : TRunningRR::interval(earlier, later, channelCount());
}

bool THolterStudy::brokenBetween(const TBeat& earlier, const TBeat& later) const
{
    if (later.breakBefore != NoBreak)
        return true;
    TBeat between;
    for (int i = later.index - 1; i > earlier.index && beats->getBeat(i, between); --i)
        if (between.breakBefore != NoBreak)
            return true;
    return false;
}

bool THolterStudy::nextValidBeat(int index, TBeat& beat) const
{
    for (int i = index; beats->getNextBeat(i, beat); i = beat.index)
        if (!isDeleted(beat))
            return true;
    return false;
}

bool THolterStudy::previousValidBeat(int index, TBeat& beat) const
{
    for (int i = index; beats->getPreviousBeat(i, beat); i = beat.index)
        if (!isDeleted(beat))
            return true;
    return false;
}

void THolterStudy::leaveClass(int classId, int beatIndex)
{
    if (classId == 0) {
        classification->getUnclassifiedClass()->removeBeat(beatIndex);
    } else if (classId < 0) {
        classification->getDeletedBeatsClass()->removeBeat(beatIndex);
    } else if (TBeatClass* cls = classification->getClass(classId)) {
        cls->removeBeat(beatIndex);
        if (cls->getBeatCount() == 0)
            classification->deleteClass(classId);
    }
}

// A valid beat gets a new RR interval and ends in class 0, or in `into`. It
// leaves its class before the new value is written, so the class subtracts
// exactly what it added for the beat; a beat of class 0 rejoins it for the
// same reason.
void THolterStudy::resetRR(TBeat& beat, double rr, TBeatClass* into)
{
    leaveClass(beat.classId, beat.index);
    beat.setGlobalValue(TGlobalMeasure::RR, rr);
    beats->updateBeat(beat);
    if (!into)
        into = classification->getUnclassifiedClass();
    into->addBeat(beat.index);
    beat.classId = into->id;
}

bool THolterStudy::removeBeat(TBeat& beat)
{
    std::vector<int> repaired;
    if (!removeBeat(beat, repaired))
        return false;
    refreshRunningMeasures(repaired);
    return true;
}

bool THolterStudy::removeBeat(TBeat& beat, std::vector<int>& repaired)
{
    if (isDeleted(beat))
        return false;
    const int oldClass = beat.classId;
    TBeat previous;
    const bool hasPrevious = previousValidBeat(beat.index, previous);
    keepClass(beat, hasPrevious ? previous.index : -1);
    beats->markDeleted(beat.index);
    TBeat next;
    if (nextValidBeat(beat.index, next)) {
        keepClass(next, beat.index);
        resetRR(next, hasPrevious ? rrInterval(previous, next) : 0.0);
        repaired.push_back(next.index);
    }
    leaveClass(oldClass, beat.index);
    classification->getDeletedBeatsClass()->addBeat(beat.index);
    beat.valid = false;
    beat.classId = -1;
    return true;
}

// The last ten intervals between the valid beats before `index`, measured
// as detection measured them (not read back as the file rounds them).
TRunningRR THolterStudy::intervalsBefore(int index) const
{
    std::vector<double> found;  // newest first
    TBeat later, earlier;
    if (!previousValidBeat(index, later))
        return {};
    while (found.size() < TRunningRR::intervals && previousValidBeat(later.index, earlier)) {
        // The window starts afresh after a break.
        if (brokenBetween(earlier, later))
            break;
        const double rr = rrInterval(earlier, later);
        if (rr > 0.0)
            found.push_back(rr);
        later = earlier;
    }
    TRunningRR window;
    for (auto rr = found.rbegin(); rr != found.rend(); ++rr)
        window.add(*rr);
    return window;
}

// A valid beat's mean RR and heart rate depend on the ten intervals before
// it, so after the beats at `changed` got a new interval (or lost or regained
// the one before them) the valid beats from each get theirs again, up to the
// tenth interval after it. A beat stays in its class; the class's sums follow
// its new values.
void THolterStudy::refreshRunningMeasures(std::vector<int> changed)
{
    std::sort(changed.begin(), changed.end());
    auto next = changed.begin();
    TBeat beat;
    while (next != changed.end() && beats->getBeat(*next, beat)) {
        TRunningRR window = intervalsBefore(*next);
        TBeat previous;
        bool hasPrevious = previousValidBeat(*next, previous);
        std::size_t after = 0;  // intervals held from beats after the last changed one
        do {
            const bool isChanged = next != changed.end() && *next <= beat.index;
            while (next != changed.end() && *next <= beat.index)
                ++next;
            if (isChanged)
                after = 0;
            if (isDeleted(beat))
                continue;
            if (hasPrevious && brokenBetween(previous, beat))
                window.clear();
            setRunningMeasures(beat, window);
            const double rr = hasPrevious ? rrInterval(previous, beat) : 0.0;
            window.add(rr);
            if (!isChanged && rr > 0.0)
                ++after;
            previous = beat;
            hasPrevious = true;
        } while (after < TRunningRR::intervals && beats->getNextBeat(beat.index, beat));
    }
}

bool THolterStudy::removeIntervalBefore(int beatIndex)
{
    checkEditable();
    TBeat beat;
    if (!beats->getBeat(beatIndex, beat) || isDeleted(beat) || !(beat.getGlobalValue(TGlobalMeasure::RR) > 0.0))
        return false;
    TBeat updated = beat;
    updated.breakBefore |= RemovedPauseBreak;
    updated.setGlobalValue(TGlobalMeasure::RR, 0.0);
    beats->updateBeat(updated);
    // The beat stays in its class, whose sums follow its new interval.
    if (beats->getBeat(beatIndex, updated))
        if (TBeatClass* cls = beat.classId == 0 ? classification->getUnclassifiedClass()
                                                : classification->getClass(beat.classId))
            cls->updateRR(beat, updated);
    refreshRunningMeasures({beatIndex});
    changed(StudyEdit::RemovePause);
    return true;
}

void THolterStudy::setRunningMeasures(const TBeat& beat, const TRunningRR& window)
{
    TBeat updated = beat;
    updated.setGlobalValue(TGlobalMeasure::MeanRR, window.meanRR());
    updated.setGlobalValue(TGlobalMeasure::HeartRate, window.heartRate());
    beats->updateBeat(updated);
    // The class counts the values as the list stores them.
    if (!beats->getBeat(beat.index, updated))
        return;
    TBeatClass* cls = beat.classId == 0 ? classification->getUnclassifiedClass() : classification->getClass(beat.classId);
    if (cls)
        cls->updateRR(beat, updated);
}

void THolterStudy::changed(StudyEdit edit)
{
    resultsCurrent = false;
    // The beats file took the new class ids at once: the class file follows
    // before the edit is done, so neither a kill nor a close that cannot
    // save leaves beats in classes the file does not hold. The order is the
    // save's: the beats are synced first, then the class file is replaced,
    // so a power cut leaves the edit whole, or a class file older than the
    // beats that the next opening rebuilds from them.
    std::exception_ptr saveError;
    try {
        storeStudyEdit(id, edit, [this] { classification->save(); });
    } catch (...) {
        saveError = std::current_exception();
    }
    notifyStudyChanged();
    if (saveError)
        std::rethrow_exception(saveError);
}

void THolterStudy::beatMeasuresChanged()
{
    resultsCurrent = false;
    notifyStudyChanged();
}

void THolterStudy::deleteBeat(int beatIndex)
{
    deleteBeats(&beatIndex, 1);
}

void THolterStudy::deleteBeats(const int* beatIndices, int count)
{
    checkEditable();
    try {
        bool any = false;
        std::vector<int> repaired;
        for (int i = 0; i < count; ++i) {
            TBeat beat;
            if (beats->getBeat(beatIndices[i], beat) && removeBeat(beat, repaired))
                any = true;
        }
        if (!any)
            return;
        refreshRunningMeasures(std::move(repaired));
        changed(StudyEdit::DeleteBeats);
    } catch (...) {
        // Classes kept beside an edit that did not finish are no base for
        // giving any back.
        keptClasses.clear();
        throw;
    }
}

void THolterStudy::undeleteBeat(int beatIndex)
{
    undeleteBeats(&beatIndex, 1);
}

void THolterStudy::undeleteBeats(const int* beatIndices, int count)
{
    checkEditable();
    // In the recording's order: each beat finds the one before it restored
    // already, as when a run is restored beat by beat from its start.
    std::vector<int> order(beatIndices, beatIndices + std::max(count, 0));
    std::sort(order.begin(), order.end());
    try {
        bool any = false;
        std::vector<int> repaired;
        for (int index : order)
            if (restoreBeat(index, repaired))
                any = true;
        if (!any)
            return;
        refreshRunningMeasures(std::move(repaired));
        changed(StudyEdit::UndeleteBeat);
    } catch (...) {
        keptClasses.clear();
        throw;
    }
}

bool THolterStudy::restoreBeat(int beatIndex, std::vector<int>& repaired)
{
    TBeat beat;
    if (!beats->getBeat(beatIndex, beat) || !isDeleted(beat))
        return false;
    // It leaves the deleted-beats class as it was counted there.
    leaveClass(-1, beatIndex);
    beats->markUndeleted(beatIndex);
    if (!beats->getBeat(beatIndex, beat))
        return true;
    TBeat previous;
    const bool hasPrevious = previousValidBeat(beatIndex, previous);
    beat.setGlobalValue(TGlobalMeasure::RR, hasPrevious ? rrInterval(previous, beat) : 0.0);
    beats->updateBeat(beat);
    repaired.push_back(beatIndex);
    TBeatClass* back = classBack(beatIndex, hasPrevious ? previous.index : -1);
    (back ? back : classification->getUnclassifiedClass())->addBeat(beatIndex);
    TBeat next;
    if (nextValidBeat(beatIndex, next)) {
        // A beat moved since a deletion sent it to class 0 keeps the rule.
        if (next.classId != 0)
            keptClasses.erase(next.index);
        resetRR(next, rrInterval(beat, next), classBack(next.index, beatIndex));
        repaired.push_back(next.index);
    }
    return true;
}

void THolterStudy::keepClass(const TBeat& beat, int previousIndex)
{
    // A beat in class 0 keeps what the first deletion that sent it there
    // kept; one in a class of its own keeps that class.
    if (beat.classId == 0 || beat.classId < 0)
        return;
    const TBeatClass* cls = classification->getClass(beat.classId);
    if (!cls)
        return;
    keptClasses[beat.index] = {cls->id, cls->typeCode, cls->subtype, previousIndex};
}

TBeatClass* THolterStudy::classBack(int beatIndex, int previousIndex)
{
    const auto kept = keptClasses.find(beatIndex);
    if (kept == keptClasses.end() || kept->second.previousIndex != previousIndex)
        return nullptr;
    const KeptClass k = kept->second;
    keptClasses.erase(kept);
    // The class may have gone with its last beat: it comes back under its
    // number (never handed to another class while the study is open) and
    // its label.
    TBeatClass* cls = classification->getClass(k.classId);
    if (!cls) {
        cls = classification->createClass(k.classId);
        if (k.typeCode >= 0)
            cls->setType(k.typeCode, k.subtype.c_str());
    }
    return cls;
}

void THolterStudy::reclassifyBeat(int beatIndex, const char* label)
{
    reclassifyBeats(&beatIndex, 1, label);
}

void THolterStudy::reclassifyBeats(const int* beatIndices, int count, const char* label)
{
    checkEditable();
    auto movable = [this](int index, TBeat& beat) { return beats->getBeat(index, beat) && !isDeleted(beat); };
    TBeat beat;
    if (std::none_of(beatIndices, beatIndices + std::max(count, 0), [&](int i) { return movable(i, beat); }))
        return;
    classification->checkLabel(label);

    TBeatClass* target = nullptr;
    for (int i = 0; i < count; ++i) {
        if (!movable(beatIndices[i], beat) || (target && beat.classId == target->id))
            continue;  // a repeated index is already in the new class
        leaveClass(beat.classId, beat.index);
        keptClasses.erase(beat.index);
        if (!target) {
            target = classification->newClass();
            classification->labelClass(target->id, label);
        }
        target->addBeat(beat.index);
    }
    changed(StudyEdit::ReclassifyBeats);
}

void THolterStudy::reclassifyClass(int classId, const char* label)
{
    reclassifyClasses(&classId, 1, label);
}

void THolterStudy::reclassifyClasses(const int* classIds, int count, const char* label)
{
    checkEditable();
    for (int i = 0; i < count; ++i)
        classification->labelClass(classIds[i], label);
    changed(StudyEdit::ReclassifyClasses);
}

void THolterStudy::addObserver(IHolterStudyObserver* observer)
{
    observers.push_back(observer);
}

void THolterStudy::removeObserver(IHolterStudyObserver* observer) noexcept
{
    std::erase(observers, observer);
}

void THolterStudy::notifyStudyChanged()
{
    for (IHolterStudyObserver* o : observers)
        o->studyChanged(this);
}

void THolterStudy::notifyResultsUpdated()
{
    for (IHolterStudyObserver* o : observers)
        o->resultsUpdated(this);
}

int THolterStudy::getRecordingHours() const
{
    if (!signal || signal->samplingRate <= 0)
        return 0;
    const int64_t perHour = static_cast<int64_t>(signal->samplingRate) * 3600;
    return static_cast<int>((signal->getSampleCount() + perHour - 1) / perHour);
}

int THolterStudy::getBeatHours() const
{
    if (!beats)
        return 0;
    const double last = beats->getLastBeatTime();
    if (last <= 0.0)
        return 0;
    const double hours = last / 3600.0;
    const int whole = static_cast<int>(hours);
    return hours > whole ? whole + 1 : whole;
}
