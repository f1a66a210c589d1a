#include "views/ui/studyFrames.h"

#include "platform/i18n.h"
#include "views/ui/frGraphics.h"
#include "views/ui/frHRV.h"
#include "views/ui/frPR.h"
#include "views/ui/frQT.h"
#include "views/ui/frTables.h"
#include "views/ui/frArrhythmia.h"
#include "views/ui/frClassification.h"
#include "views/ui/frAverage.h"
#include "views/ui/frConclusion.h"
#include "views/ui/frCompressedECG.h"
#include "views/ui/frData.h"
#include "views/ui/frECG.h"
#include "views/ui/frEvents.h"
#include "views/ui/placeholderFrame.h"
#include "views/ui/studyReportFrame.h"
#include "views/ui/studyWindowContext.h"

#include <array>
#include <stdexcept>
#include <string>

namespace holter {

namespace {

struct FrameSlot {
    View view;
    const char* caption; // what the placeholder shows
    StudyFrameFactory create;
};

using Context = TStudyFrameContext;

// One row per view, in creation order. A frame kind joins by giving its
// row a factory, e.g. [](QWidget* o, const Context&) { return new TFrameData(o); }.
const std::array<FrameSlot, kViewCount>& frameSlots()
{
    static const std::array<FrameSlot, kViewCount> table = {{
        {View::Ecg, "ECG",
         [](QWidget* o, const Context& c) -> TStudyFrame* {
             return new TFrameECG(o, c.filter, c.beatColors);
         }},
        {View::Data, "Datos del latido", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameData(o); }},
        {View::CompressedEcg, "ECG comprimido",
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameCompressedECG(o, c.beatColors); }},
        {View::Classification, "Morfologías",
         [](QWidget* o, const Context& c) -> TStudyFrame* {
             return new TFrameClassification(o, c.beatColors);
         }},
        {View::Graphics, "Gráficos", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameGraphics(o); }},
        {View::Report, "Informe",
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TStudyReportFrame(o, c.window); }},
        {View::Events, "Eventos", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameEvents(o); }},
        {View::Tables, "Tablas", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameTables(o); }},
        {View::Conclusion, "Conclusiones del estudio",
         [](QWidget* o, const Context& c) -> TStudyFrame* {
             return new TFrameConclusion(o, c.window.database, c.window.settings);
         }},
        {View::Arrhythmia, "Arritmias", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameArrhythmia(o); }},
        {View::Average, "Latido promediado", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameAverage(o); }},
        {View::Hrv, "Análisis HRV", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameHRV(o); }},
        {View::Qt, "Análisis QT", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameQT(o); }},
        {View::Pr, "Análisis PR", [](QWidget* o, const Context&) -> TStudyFrame* { return new TFramePR(o); }},
    }};
    return table;
}

} // namespace

StudyFrameFactory studyFrameFactory(View view)
{
    return frameSlots()[static_cast<int>(view)].create;
}

TStudyFrame* createStudyFrame(View view, QWidget* owner, const TStudyFrameContext& context)
{
    const FrameSlot& slot = frameSlots()[static_cast<int>(view)];
    // The table is read by position; a row out of place would build another view's frame.
    if (slot.view != view)
        throw std::logic_error("frameSlots: the row of " + std::string(viewName(view)) + " is out of place");
    TStudyFrame* frame = slot.create ? slot.create(owner, context) : nullptr;
    if (!frame)
        frame = new TPlaceholderFrame(QString::fromStdString(i18n::tr(slot.caption)), owner);
    if (frame->objectName().isEmpty())
        frame->setObjectName(QString::fromLatin1(viewName(view).data(), static_cast<int>(viewName(view).size())));
    return frame;
}

} // namespace holter
