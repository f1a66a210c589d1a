#include "platform/report/PreparedPage.h"

#include "platform/report/objectRegistry.h"
#include "platform/report/reportErrors.h"
#include "platform/report/viewRecord.h"

namespace holter::rpt {

namespace {
// Records are mostly samples of full disclosure: a fast level prepares long
// reports several times faster; level 1 leaves them a fifth larger.
constexpr int kRecordDeflateLevel = 2;
} // namespace

void PreparedPage::append(std::unique_ptr<View> view)
{
    Entry e;
    if (view->typeCode() == kTypeAddIn && !view->refersToSource()) {
        RecordWriter w;
        view->saveToStream(w);
        e.className = view->className();
        e.record = qCompress(w.bytes(), kRecordDeflateLevel);
    } else {
        e.view = std::move(view);
    }
    entries_.push_back(std::move(e));
}

std::unique_ptr<View> PreparedPage::createView(int i) const
{
    const Entry& e = entries_.at(std::size_t(i));
    if (e.view)
        return e.view->clone();
    auto view = createObject(e.className);
    const QByteArray bytes = qUncompress(e.record);
    if (bytes.isEmpty())
        throw ReportError("prepared page: damaged record of " + e.className.toStdString());
    RecordReader in(bytes);
    view->loadFromStream(in);
    return view;
}

} // namespace holter::rpt
