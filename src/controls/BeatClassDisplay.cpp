#include "controls/BeatClassDisplay.h"

#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/textcodec.h"

#include <algorithm>

using namespace holter;

TBeatClassDisplay::TBeatClassDisplay(QWidget* parent) : TGridControlBase(parent) {}

std::vector<int> TBeatClassDisplay::selectClasses(TBeatClassification* classification,
                                                  const std::string& filter)
{
    std::vector<int> ids;
    if (!classification)
        return ids;
    std::vector<TBeatClass*> all;
    for (TBeatClass* c = classification->getFirstClass(); c; c = classification->getNextClass())
        all.push_back(c);
    // The walk runs in ascending id, so a stable sort breaks ties by id.
    std::stable_sort(all.begin(), all.end(), [](const TBeatClass* a, const TBeatClass* b) {
        return a->beatIndices.size() > b->beatIndices.size();
    });
    for (const TBeatClass* c : all)
        if (filter.empty() || text::equalsNoCase(filter, c->label))
            ids.push_back(c->id);
    return ids;
}

void TBeatClassDisplay::reselectClasses()
{
    const bool wasShown = std::find(classIds.begin(), classIds.end(), selectedClassId) != classIds.end();
    classIds = selectClasses(beatClassification, selectedTypeLabel);
    // Cells reorder as classes change size: the selection stays with its
    // class, so the box shows the class the owner acts on.
    auto it = std::find(classIds.begin(), classIds.end(), selectedClassId);
    if (it != classIds.end())
        selectedIndex = static_cast<int>(it - classIds.begin());
    TGridState::fitCells(static_cast<int>(classIds.size()));
    if (wasShown && it == classIds.end()) {
        // The selected class was deleted or merged away: the selection moves
        // to a class that exists (the cell now at its place, or the last),
        // and the owner hears of it rather than acting on a class that is gone.
        const int n = static_cast<int>(classIds.size());
        selectedIndex = n == 0 ? 0 : std::clamp(selectedIndex, 0, n - 1);
        selectionChanged();
    }
}

void TBeatClassDisplay::setBeatClassification(TBeatClassification* classification)
{
    beatClassification = classification;
    reselectClasses();
    recalcSize();
    clearMarks();
    if (beatClassification) {
        selectedIndex = 0;
        selectionChanged();
    }
    changed();
}

void TBeatClassDisplay::setSelectedTypeLabel(const std::string& label)
{
    if (label == selectedTypeLabel)
        return;
    selectedTypeLabel = label;
    reselectClasses();
    recalcSize();
    selectedIndex = 0;
    clearMarks();
    selectionChanged();
    changed();
}

void TBeatClassDisplay::setSelectedClassId(int id)
{
    if (id == selectedClassId)
        return;
    auto it = std::find(classIds.begin(), classIds.end(), id);
    if (it == classIds.end())
        return;
    selectedIndex = static_cast<int>(it - classIds.begin());
    selectionChanged();
    changed();
}

int TBeatClassDisplay::getMultipleSelectionCount() const
{
    return beatClassification ? markCount() : 0;
}

std::vector<int> TBeatClassDisplay::getMultipleSelectionClasses() const
{
    std::vector<int> ids;
    if (!beatClassification)
        return ids;
    for (int i : markedCells())
        if (i < static_cast<int>(classIds.size()))
            ids.push_back(classIds[static_cast<size_t>(i)]);
    return ids;
}

bool TBeatClassDisplay::canSelectCell(int i)
{
    const int id = classIds[static_cast<size_t>(i)];
    return id != selectedClassId && beatClassification->getClass(id) != nullptr;
}

void TBeatClassDisplay::selectionChanged()
{
    const int n = static_cast<int>(classIds.size());
    selectedClassId = selectedIndex >= 0 && selectedIndex < n
                          ? classIds[static_cast<size_t>(selectedIndex)]
                          : noClassId;
    emit OnSelectClass(this);
}

void TBeatClassDisplay::drawCell(GdiCanvas& canvas, int i, int x, int y)
{
    TBeatClass* cls = beatClassification->getClass(classIds[static_cast<size_t>(i)]);
    if (!cls)
        return;
    const TSignal* signal = beatClassification->signal;
    const int channels = signal ? signal->channelCount : 0;
    std::vector<Vector> shapes;
    for (int m = 0; m < channels; ++m)
        shapes.push_back(cls->getTemplate(m));
    drawTraces(canvas, x, y, shapes, classColor(colorCodes, cls->label));
    drawCornerText(canvas, x, y, QString::number(cls->getBeatCount()), 0x808080);
}
