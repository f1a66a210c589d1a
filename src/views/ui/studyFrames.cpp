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
    static const std::vector<StudyFrameRow> table = checkedFrameRows({
        {View::Ecg, [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameECG(o, c.filter, c.beatColors); }},
        {View::Data, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameData(o); }},
        {View::CompressedEcg,
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameCompressedECG(o, c.beatColors); }},
        {View::Classification,
         [](QWidget* o, const Context& c) -> TStudyFrame* { return new TFrameClassification(o, c.beatColors); }},
        {View::Graphics, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameGraphics(o); }},
        {View::Report, [](QWidget* o, const Context& c) -> TStudyFrame* { return new TStudyReportFrame(o, c.window); }},
        {View::Events, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameEvents(o); }},
        {View::Tables, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameTables(o); }},
        {View::Conclusion,
         [](QWidget* o, const Context& c) -> TStudyFrame* {
             return new TFrameConclusion(o, c.window.database, c.window.settings);
         }},
        {View::Arrhythmia, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameArrhythmia(o); }},
        {View::Average, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameAverage(o); }},
        {View::Hrv, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameHRV(o); }},
        {View::Qt, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFrameQT(o); }},
        {View::Pr, [](QWidget* o, const Context&) -> TStudyFrame* { return new TFramePR(o); }},
    });
    return table;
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

TStudyFrame* createStudyFrame(View view, QWidget* owner, const TStudyFrameContext& context)
{
    for (const StudyFrameRow& row : frameTable())
        if (row.view == view) {
            TStudyFrame* frame = row.create(owner, context);
            if (frame->objectName().isEmpty())
                frame->setObjectName(QString::fromLatin1(viewName(view).data(), static_cast<int>(viewName(view).size())));
            return frame;
        }
    // A table that passed its check has a row for every view.
    throw std::logic_error("study frames: no row for a view");
}

} // namespace holter
