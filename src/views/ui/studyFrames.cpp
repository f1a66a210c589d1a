#include "views/ui/studyFrames.h"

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
#include "views/ui/studyReportFrame.h"
#include "views/ui/studyWindowContext.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace holter {

namespace {

using Context = TStudyFrameContext;

const std::vector<StudyFrameRow>& frameTable()
{
    using R = FrameRoute;
    static const std::vector<StudyFrameRow> table = checkedFrameRows({
        {View::Ecg, {R::StripBeat, R::StripEventAdded, R::StripBeatClass},
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameECG(o, c.filter, c.beatColors); }},
        {View::Data, kAnnouncesNothing, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameData(o); }},
        {View::CompressedEcg, {R::BeatToStrip},
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameCompressedECG(o, c.beatColors); }},
        {View::Classification, {R::BeatToStrip},
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameClassification(o, c.beatColors); }},
        {View::Graphics, {R::TimeToStrip}, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameGraphics(o); }},
        {View::Report, kAnnouncesNothing,
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TStudyReportFrame(o, c.window); }},
        {View::Events, {R::EventToStrip}, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameEvents(o); }},
        {View::Tables, {R::HourToStrip}, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameTables(o); }},
        {View::Conclusion, kAnnouncesNothing,
         [](QWidget* o, const Context& c) -> TStudyFrame* {
             return new TFrameConclusion(o, c.window.database, c.window.settings);
         }},
        {View::Arrhythmia, {R::SpanToStrip},
         [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameArrhythmia(o); }},
        {View::Average, kAnnouncesNothing, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameAverage(o); }},
        {View::Hrv, {R::HourToStrip}, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameHRV(o); }},
        {View::Qt, {R::HourToStrip}, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameQT(o); }},
        {View::Pr, {R::HourToStrip}, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFramePR(o); }},
    });
    return table;
}

const StudyFrameRow& rowOf(View view)
{
    for (const StudyFrameRow& row : frameTable())
        if (row.view == view)
            return row;
    // A table that passed its check has a row for every view.
    throw std::logic_error("study frames: no row for " + viewEnumerator(view));
}

} // namespace

std::vector<StudyFrameRow> checkedFrameRows(std::vector<StudyFrameRow> rows)
{
    for (const ViewEntry& entry : viewTable()) {
        const auto rowsOf = std::count_if(rows.begin(), rows.end(),
                                          [&entry](const StudyFrameRow& r) { return r.view == entry.view; });
        const auto made = std::find_if(rows.begin(), rows.end(),
                                       [&entry](const StudyFrameRow& r) { return r.view == entry.view && r.create; });
        if (rowsOf != 1 || made == rows.end())
            throw std::logic_error(std::string("study frames: the view ") + entry.name
                                   + (rowsOf > 1 ? " has two frames" : " has no frame"));
    }
    return rows;
}

void checkStudyFrames()
{
    frameTable();
}

const FrameRoutes& frameRoutes(View view)
{
    return rowOf(view).routes;
}

TStudyFrame* createStudyFrame(View view, QWidget* owner, const TStudyFrameContext& context)
{
    TStudyFrame* frame = rowOf(view).create(owner, context);
    if (frame->objectName().isEmpty())
        frame->setObjectName(QString::fromLatin1(viewName(view).data(), static_cast<int>(viewName(view).size())));
    return frame;
}

} // namespace holter
