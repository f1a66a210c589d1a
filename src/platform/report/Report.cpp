/*
 * Owns the template pages and named data sets, turns them into output pages through BandRunner,
 * and replays the prepared pages through an export filter. Exporting to a path writes into a newly
 * created sibling file, flushes and syncs it, then replaces the target and syncs its folder. Any
 * failure after that file exists closes and removes it and rethrows the original exception.
 */
#include "platform/report/Report.h"

#include "platform/fsutil.h"
#include "platform/report/ExportFilter.h"
#include "platform/report/MemoView.h"
#include "platform/report/bandRunner.h"
#include "platform/report/reportErrors.h"

#include <QFile>

#include <cerrno>

#include <filesystem>

namespace holter::rpt {

Report::Report() = default;
Report::~Report() = default;

void Report::deletePage(int i)
{
    if (i < 0 || i >= pageCount())
        throw ReportError("deletePage: no page " + std::to_string(i));
    pages_.erase(pages_.begin() + i);
}

View* Report::findObject(const QString& name) const
{
    for (const auto& page : pages_)
        for (int i = 0; i < page->objectCount(); ++i)
            if (page->object(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return &page->object(i);
    return nullptr;
}

void Report::forEachMemo(const std::function<void(MemoView&)>& visit)
{
    for (const auto& page : pages_)
        for (int i = 0; i < page->objectCount(); ++i)
            if (page->object(i).typeCode() == kTypeMemo)
                visit(static_cast<MemoView&>(page->object(i)));
}

void Report::addDataSet(UserDataSet dataSet)
{
    // The name is copied before the move, since a moved-from QString's content is unspecified; a
    // set with the same name replaces the earlier one.
    const QString name = dataSet.name;
    dataSets_[name] = std::move(dataSet);
}

const UserDataSet* Report::dataSet(const QString& name) const
{
    const auto it = dataSets_.find(name);
    return it == dataSets_.end() ? nullptr : &it->second;
}

void Report::prepare()
{
    // Cleared first, so that if the runner throws, no stale pages remain and prepared_ stays
    // empty.
    prepared_.clear();
    std::vector<PreparedPage> pages;
    BandRunner(*this, pages).run();
    prepared_ = std::move(pages);
}

void Report::exportTo(const ExportFilterFactory& factory, QIODevice& out) const
{
    std::unique_ptr<ExportFilter> filter = factory(out, *this);
    filter->onBeginDoc();
    for (const PreparedPage& page : prepared_) {
        filter->onBeginPage();
        for (int i = 0; i < page.objectCount(); ++i) {
            // Each object is created fresh and destroyed after its callbacks, so stored add-ins
            // are expanded one at a time.
            std::unique_ptr<View> view = page.createView(i);
            filter->onData(view->x, view->y, *view);
            if (view->typeCode() == kTypeMemo) {
                auto& memo = static_cast<MemoView&>(*view);
                for (const PlacedLine& line : memo.placed)
                    filter->onText(line.x, line.y, line.text, memo);
            }
        }
        filter->onEndPage();
    }
    filter->onEndDoc();
    filter->finish();
}

void Report::exportTo(const ExportFilterFactory& factory, const QString& path) const
{
    namespace fs = std::filesystem;
    const fs::path target = fs::path(path.toStdString());
    QFile file;
    // NewOnly makes the open fail on an existing name, so an existing file is never overwritten by
    // the temporary.
    const fs::path tmp = fsutil::createTemporarySibling(target, [&](const fs::path& p) {
        file.setFileName(QString::fromStdString(p.string()));
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // The system's reason where the open left one, for the message.
        const int reason = errno;
        std::error_code ec;
        // Picks errno for the message: EEXIST when the name is taken, ENOENT when the folder is
        // missing, otherwise the open's own reason, and EACCES when it left none.
        errno = fs::exists(p, ec)                    ? EEXIST
                : !fs::is_directory(p.parent_path(), ec) ? ENOENT
                : reason                              ? reason
                                                      : EACCES;
        return false;
    });
    // An empty path means no sibling could be opened; errno holds the reason chosen by the last
    // attempt.
    if (tmp.empty())
        throw FileError("error creating file", errno);
    try {
        errno = 0;
        exportTo(factory, file);
        if (!file.flush() || file.error() != QFileDevice::NoError)
            throw FileError("error writing file", errno);
        file.close();
        // The data must reach the disk before the temporary file replaces the target.
        if (!fsutil::syncFile(tmp))
            throw FileError("error writing file", errno);
        fsutil::replaceFile(tmp, target);
        fsutil::syncFolderOf(target);
    } catch (...) {
        // Closes before removing, then rethrows the original exception unchanged.
        file.close();
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
}

} // namespace holter::rpt
