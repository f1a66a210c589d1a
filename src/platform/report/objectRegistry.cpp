#include "platform/report/objectRegistry.h"

#include "platform/report/reportErrors.h"

#include <map>

namespace holter::rpt {

namespace {
std::map<QString, ObjectFactory>& registry()
{
    static std::map<QString, ObjectFactory> classes;
    return classes;
}
} // namespace

void registerObjectClass(const QString& className, ObjectFactory factory)
{
    registry().emplace(className, std::move(factory));
}

bool isObjectClassRegistered(const QString& className)
{
    return registry().count(className) != 0;
}

std::unique_ptr<View> createObject(const QString& className)
{
    const auto it = registry().find(className);
    if (it == registry().end())
        throw ClassNotFound("class " + className.toStdString() + " not found");
    auto view = it->second();
    if (!view)
        throw ClassNotFound("class " + className.toStdString() + " not found");
    return view;
}

} // namespace holter::rpt
