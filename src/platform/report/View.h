#pragma once
// Base of every object on a report page. Between draws the geometry is in
// report units; while a view draws, calcGaps() has turned it into device
// pixels of the painter (scaleX/scaleY pixels per unit, offsX/offsY pixels)
// and restoreCoord() puts the report units back.
#include "platform/report/reportUnits.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;

namespace holter::rpt {

class Band;
class RecordReader;
class RecordWriter;

class View {
public:
    virtual ~View() = default;
    View& operator=(const View&) = delete;

    int typeCode() const { return typeCode_; }
    // The name an add-in class is registered under; built-in kinds answer a
    // fixed name of their own.
    virtual QString className() const = 0;

    // A copy of the object with all its own data (the old Assign).
    virtual std::unique_ptr<View> clone() const = 0;
    // Whether the object draws from data it refers to rather than holds (a
    // span of a recording); prepared pages then keep the object itself, not
    // its record, which would copy that data.
    virtual bool refersToSource() const { return false; }

    // Draws at the draw-time fields: fill, content, frame.
    virtual void draw(QPainter& painter);

    // The engine's own record of the view; subclasses append theirs after it.
    virtual void saveToStream(RecordWriter& out) const;
    virtual void loadFromStream(RecordReader& in);

    void setBounds(int left, int top, int width, int height);

    // Report units to device pixels: x' = offsX + round(x * scaleX) and the
    // far edge likewise, so neighbouring objects meet without gaps.
    void calcGaps();
    void restoreCoord();
    // Rectangle of the view with its frame lines, in device pixels (valid
    // between calcGaps and restoreCoord).
    QRect clipRect() const;
    void showBackground(QPainter& painter) const;
    void showFrame(QPainter& painter) const;

    QString name;
    int x = 0, y = 0, dx = 0, dy = 0;
    // The band the object prints with; not owned, null in prepared pages.
    Band* band = nullptr;
    bool visible = true;
    int frameTyp = 0; // 1 right, 2 bottom, 4 left, 8 top
    float frameWidth = 1.0f;
    std::uint32_t frameColor = 0;
    int frameStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 double, 6 solid
    std::uint32_t fillColor = clNone;
    int flags = 0;

    // Draw-time fields, set by the renderer before draw().
    double scaleX = 1.0, scaleY = 1.0;
    int offsX = 0, offsY = 0;
    bool isPrinting = false;
    int savedX = 0, savedY = 0, savedDX = 0, savedDY = 0;

protected:
    explicit View(int typeCode) : typeCode_(typeCode) {}
    View(const View&) = default;

private:
    int typeCode_;
};

} // namespace holter::rpt
