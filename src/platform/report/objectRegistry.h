#pragma once
// Add-in objects (type 10) made by the name their class registered under:
// the report layout inserts them and prepared pages re-create them from
// their records.
#include "platform/report/View.h"

#include <QString>

#include <functional>
#include <memory>

namespace holter::rpt {

using ObjectFactory = std::function<std::unique_ptr<View>()>;

// Registers `className` once; a second registration of the name keeps the
// first.
void registerObjectClass(const QString& className, ObjectFactory factory);
bool isObjectClassRegistered(const QString& className);
// A new object of the registered class; ClassNotFound for an unknown name.
std::unique_ptr<View> createObject(const QString& className);

} // namespace holter::rpt
