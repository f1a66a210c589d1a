#pragma once
// Grid of a classification's beat classes, largest first: each cell shows
// the class template per channel in its type's colour and the beat count.
#include "controls/GridControlBase.h"

#include <string>
#include <vector>

class TBeatClassification;

class TBeatClassDisplay : public TGridControlBase {
    Q_OBJECT
public:
    // Reported while no cell is shown: names no class, not even 0 or -1.
    static constexpr int noClassId = -999;

    explicit TBeatClassDisplay(QWidget* parent = nullptr);

    void setBeatClassification(TBeatClassification* classification);
    void setSelectedTypeLabel(const std::string& label);
    void setSelectedClassId(int id);
    int getMultipleSelectionCount() const;
    // Ids of the marked classes in cell order.
    std::vector<int> getMultipleSelectionClasses() const;

    // The cell order: beat count descending, ties by ascending id.
    static std::vector<int> selectClasses(TBeatClassification* classification,
                                          const std::string& filter);

    TBeatClassification* beatClassification = nullptr;
    int selectedClassId = -1;
    std::string selectedTypeLabel;
    std::vector<int> classIds;

signals:
    void OnSelectClass(QObject* sender);

protected:
    bool hasCells() const override { return beatClassification != nullptr; }
    int cellCount() const override { return static_cast<int>(classIds.size()); }
    void refreshCells() override
    {
        if (beatClassification)
            reselectClasses();
    }
    bool canSelectCell(int i) override;
    void selectionChanged() override;
    void drawCell(holter::GdiCanvas& canvas, int i, int x, int y) override;

private:
    void reselectClasses();
};
