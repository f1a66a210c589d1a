#pragma once
// The report: a template of pages with bands and objects, the data sets its
// bands run over, two events (variable values, objects about to print) and
// the pages prepared from it.
#include "platform/report/ExportFilter.h"
#include "platform/report/Page.h"
#include "platform/report/PreparedPage.h"
#include "platform/report/UserDataSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

class QIODevice;

namespace holter::rpt {

class MemoView;

// The value of a bracketed variable: nothing (the engine's own value
// applies), a text (line feeds give several lines) or an integer.
using Value = std::variant<std::monostate, QString, long long>;

using GetValueHandler = std::function<void(const QString& name, Value& value)>;
// Called once per object (per record in data bands) on the template object,
// with a copy of a memo's lines (empty for other objects) that the engine
// expands and prints afterwards.
using EnterRectHandler = std::function<void(QStringList& memoLines, View& object)>;

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Replaces the template by the one in `in` (UTF-8 XML). A malformed
    // template raises ReportError naming the element and leaves no pages.
    void loadTemplate(QIODevice& in);

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    int pageCount() const { return int(pages_.size()); }
    Page& page(int i) const { return *pages_.at(std::size_t(i)); }
    void appendPage(std::unique_ptr<Page> page) { pages_.push_back(std::move(page)); }
    // Later pages move up by one.
    void deletePage(int i);
    // First object of that name, pages in order and each page's list in
    // order, names compared without regard to case; null when absent.
    View* findObject(const QString& name) const;
    // Every memo of the template, pages then list order (for translation).
    void forEachMemo(const std::function<void(MemoView&)>& visit);

    // Registers a data set under its name, replacing one of the same name.
    void addDataSet(UserDataSet dataSet);
    void setOnGetValue(GetValueHandler handler) { onGetValue_ = std::move(handler); }
    void setOnEnterRect(EnterRectHandler handler) { onEnterRect_ = std::move(handler); }
    // The date [DATE] prints; today when not set.
    void setPrintDate(const QDate& date) { printDate_ = date; }

    // Runs the template into prepared pages, replacing earlier ones. May run
    // again: data sets start from first, template changes made by the
    // handlers stay. On failure no prepared page is left.
    void prepare();
    int preparedPageCount() const { return int(prepared_.size()); }
    const PreparedPage& preparedPage(int i) const { return prepared_.at(std::size_t(i)); }

    // Runs a filter over the prepared pages into `path`: a temporary file in
    // the same folder, renamed over `path` only once the filter's finish()
    // and the write succeeded. On failure `path` is untouched and the error
    // is raised.
    void exportTo(const ExportFilterFactory& factory, const QString& path) const;
    // The same calls into an open device, for callers that keep the bytes.
    void exportTo(const ExportFilterFactory& factory, QIODevice& out) const;

private:
    friend class BandRunner;
    const UserDataSet* dataSet(const QString& name) const;

    QString title_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::map<QString, UserDataSet> dataSets_;
    GetValueHandler onGetValue_;
    EnterRectHandler onEnterRect_;
    QDate printDate_;
    std::vector<PreparedPage> prepared_;
};

} // namespace holter::rpt
