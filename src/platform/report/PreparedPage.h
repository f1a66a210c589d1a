#pragma once
// One output page of a prepared report: its paper size and the snapshots of
// the objects printed on it, in drawing order, at their final places. Add-in
// objects are kept as their compressed stream records and re-created by
// class name when drawn or exported, so long reports do not hold every
// page's data expanded; those that refer to their data (a span of a
// recording) are kept as they are, small.
#include "platform/report/View.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace holter::rpt {

class PreparedPage {
public:
    PreparedPage(int paperWidth, int paperHeight) : paperWidth(paperWidth), paperHeight(paperHeight) {}
    PreparedPage(PreparedPage&&) = default;
    PreparedPage& operator=(PreparedPage&&) = default;

    int objectCount() const { return int(entries_.size()); }
    // A fresh object to draw or export; an add-in is re-created from its
    // record (ClassNotFound, ReportError when that fails).
    std::unique_ptr<View> createView(int i) const;
    void append(std::unique_ptr<View> view);

    int paperWidth;  // tenths of a millimetre
    int paperHeight; // tenths of a millimetre

private:
    struct Entry {
        std::unique_ptr<View> view; // built-in kinds, add-ins by reference
        QString className;          // add-ins
        QByteArray record;          // add-ins, compressed
    };
    std::vector<Entry> entries_;
};

} // namespace holter::rpt
