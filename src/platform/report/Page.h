#pragma once
// A template page: paper size and one list of bands and objects in drawing
// order. The page owns them.
#include "platform/report/View.h"

#include <memory>
#include <vector>

namespace holter::rpt {

class Band;

class Page {
public:
    Page(int paperWidth = 2100, int paperHeight = 2970) : paperWidth(paperWidth), paperHeight(paperHeight) {}

    int objectCount() const { return int(objects_.size()); }
    View& object(int i) const { return *objects_.at(std::size_t(i)); }
    // Appends to the drawing order and returns the object's index.
    int appendObject(std::unique_ptr<View> view);
    // The band of that name on this page, or null.
    Band* findBand(const QString& name) const;

    int paperWidth;  // tenths of a millimetre
    int paperHeight; // tenths of a millimetre
    // Space kept free at the paper's edges, report units.
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;

private:
    std::vector<std::unique_ptr<View>> objects_;
};

} // namespace holter::rpt
