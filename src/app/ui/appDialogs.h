#pragma once
// The about box and the dialogs of the workstation, in the order they are
// created at start-up. Each kind joins the table with its factory as it is
// built; a slot without a factory stops the start-up.
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace holter {

class AppContext;

struct DialogSlot {
    using Factory = std::function<std::unique_ptr<QDialog>(AppContext&, QWidget* parent)>;
    const char* global; // "AboutBox", "FormStudyData", ...
    Factory create;
    // Sets the global through which other layers reach the dialog: the
    // dialog once created, null before it is destroyed.
    std::function<void(QDialog*)> publish = {};
};

const std::vector<DialogSlot>& dialogSlots();

} // namespace holter
