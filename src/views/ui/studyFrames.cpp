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

#include <array>

namespace holter {

namespace {

struct FrameSlot {
    View view;
    const char* caption; // what the placeholder shows
    StudyFrameFactory create;
};

// One row per view, in creation order. A frame kind joins by giving its
// row a factory, e.g. [](QWidget* o) { return new TFrameECG(o); }.
const std::array<FrameSlot, kViewCount>& frameSlots()
{
    static const std::array<FrameSlot, kViewCount> table = {{
        {View::Ecg, "ECG", [](QWidget* o) -> TStudyFrame* { return new TFrameECG(o); }},
        {View::Data, "Datos del latido", [](QWidget* o) -> TStudyFrame* { return new TFrameData(o); }},
        {View::CompressedEcg, "ECG comprimido", [](QWidget* o) -> TStudyFrame* { return new TFrameCompressedECG(o); }},
        {View::Classification, "Morfologías", [](QWidget* o) -> TStudyFrame* { return new TFrameClassification(o); }},
        {View::Graphics, "Gráficos", [](QWidget* o) -> TStudyFrame* { return new TFrameGraphics(o); }},
        {View::Report, "Informe", [](QWidget* o) { return new TStudyReportFrame(o); }},
        {View::Events, "Eventos", [](QWidget* o) -> TStudyFrame* { return new TFrameEvents(o); }},
        {View::Tables, "Tablas", [](QWidget* o) -> TStudyFrame* { return new TFrameTables(o); }},
        {View::Conclusion, "Conclusiones del estudio", [](QWidget* o) -> TStudyFrame* { return new TFrameConclusion(o); }},
        {View::Arrhythmia, "Arritmias", [](QWidget* o) { return new TFrameArrhythmia(o); }},
        {View::Average, "Latido promediado", [](QWidget* o) -> TStudyFrame* { return new TFrameAverage(o); }},
        {View::Hrv, "Análisis HRV", [](QWidget* o) -> TStudyFrame* { return new TFrameHRV(o); }},
        {View::Qt, "Análisis QT", [](QWidget* o) -> TStudyFrame* { return new TFrameQT(o); }},
        {View::Pr, "Análisis PR", [](QWidget* o) -> TStudyFrame* { return new TFramePR(o); }},
    }};
    return table;
}

} // namespace

StudyFrameFactory studyFrameFactory(View view)
{
    return frameSlots()[static_cast<int>(view)].create;
}

TStudyFrame* createStudyFrame(View view, QWidget* owner)
{
    const FrameSlot& slot = frameSlots()[static_cast<int>(view)];
    TStudyFrame* frame = slot.create ? slot.create(owner) : nullptr;
    if (!frame)
        frame = new TPlaceholderFrame(QString::fromStdString(i18n::tr(slot.caption)), owner);
    if (frame->objectName().isEmpty())
        frame->setObjectName(QString::fromLatin1(viewName(view).data(), static_cast<int>(viewName(view).size())));
    return frame;
}

} // namespace holter
