/*
 * Stores a template page's objects in drawing order and finds bands by name.
 */
#include "platform/report/Page.h"

#include "platform/report/Band.h"

namespace holter::rpt {

int Page::appendObject(std::unique_ptr<View> view)
{
    objects_.push_back(std::move(view));
    // Objects are only ever appended, so an index returned earlier keeps pointing at the same
    // object.
    return int(objects_.size()) - 1;
}

Band* Page::findBand(const QString& name) const
{
    for (const auto& v : objects_)
        if (v->typeCode() == kTypeBand && v->name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<Band*>(v.get());
    return nullptr;
}

} // namespace holter::rpt
