#pragma once
// What the result views build alike: the tool bar over the body, the grey
// half-hour charts, and the trend clicks that move the strip.
#include "controls/TrendGraphic.h"

#include <cstdint>
#include <vector>

class QHBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class THistogramGraphic;
class TPlot3DGraphic;
class TPlotGraphic;
class TStudyFrame;

namespace holter {

struct TResultChart;
struct ValueAxis;

// Half an hour in days: the time step of the views' trends.
inline constexpr double kTrendHalfHour = 30.0 / (24.0 * 60.0);

// A chart set up as its result's definition has it (analysis/resultCharts.h):
// style, value range, label step and format, bin width, colour. A trend's
// time step is kTrendHalfHour.
void applyChart(TTrendGraphic& trend, const TResultChart& chart);
void applyChart(THistogramGraphic& histogram, const TResultChart& chart);
void applyChart(TPlotGraphic& plot, const TResultChart& chart);
void applyChart(TPlot3DGraphic& plot, const TResultChart& chart);
// The value axis a chart fitted to its values (fittedAxis).
void applyValueAxis(TTrendGraphic& trend, const ValueAxis& axis);
void applyValueAxis(THistogramGraphic& histogram, const ValueAxis& axis);
void applyValueAxis(TPlotGraphic& plot, const TResultChart& chart, const ValueAxis& axis);
void applyValueAxis(TPlot3DGraphic& plot, const TResultChart& chart, const ValueAxis& axis);

// The frame's column: a 29 px tool bar at the top, no margins or spacing.
QVBoxLayout* createFrameColumn(QWidget* frame);
// The column with a row under the tool bar that takes the rest of the frame.
QHBoxLayout* createFrameRow(QWidget* frame);
// The strips' frames: a 29 px bar of controls in a row ("Panel1") over
// the body, which takes the rest of the frame. The row is the controls'.
QHBoxLayout* createControlBar(QWidget* frame, QWidget* body);
// A column on a side panel, no margins or spacing.
QVBoxLayout* createPanelColumn(QWidget* panel);

// A two-level tree's items in pre-order: what "the same position" means
// when a tree is filled again.
std::vector<QTreeWidgetItem*> preOrder(QTreeWidget* tree);

// The charts go before the value adapters they read, which the frame owns.
void deleteFrameCharts(QWidget* frame);

// A trend click moves the frame's strip to its time; a double-click undoes
// its zoom.
void selectTrendTime(TStudyFrame& frame, QObject* sender);
void resetTrendZoom(QObject* sender);
template <class Frame>
void connectTrend(TTrendGraphic* trend, Frame* frame)
{
    QObject::connect(trend, &TTrendGraphic::OnDblClick, frame, &Frame::trendDblClick);
    QObject::connect(trend, &TTrendGraphic::OnSelectTime, frame, &Frame::trendSelectTime);
}

} // namespace holter
