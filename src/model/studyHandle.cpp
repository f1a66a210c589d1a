#include "model/studyHandle.h"

#include "model/holterDatabase.h"
#include "model/holterStudy.h"
#include "platform/errors.h"

#include <utility>

TStudyHandle::TStudyHandle(THolterDatabase& database, THolterStudy* study) noexcept
    : database(study ? &database : nullptr), study(study)
{
}

TStudyHandle TStudyHandle::open(THolterDatabase& database, int studyId)
{
    THolterStudy* opened = database.openStudy(studyId);
    if (!opened)
        throw holter::ModelError("THolterDatabase::openStudy : no existe el estudio");
    return TStudyHandle(database, opened);
}

TStudyHandle::TStudyHandle(TStudyHandle&& other) noexcept
    : database(std::exchange(other.database, nullptr)), study(std::exchange(other.study, nullptr)),
      attached(std::move(other.attached))
{
}

TStudyHandle& TStudyHandle::operator=(TStudyHandle&& other) noexcept
{
    if (this != &other) {
        closeQuietly();
        database = std::exchange(other.database, nullptr);
        study = std::exchange(other.study, nullptr);
        attached = std::move(other.attached);
    }
    return *this;
}

TStudyHandle::~TStudyHandle()
{
    closeQuietly();
}

void TStudyHandle::attach(std::unique_ptr<IStudyAttachment> attachment)
{
    detach();
    attached = std::move(attachment);
}

void TStudyHandle::detach() noexcept
{
    attached.reset();
}

void TStudyHandle::close()
{
    detach();
    THolterStudy* closing = std::exchange(study, nullptr);
    THolterDatabase* from = std::exchange(database, nullptr);
    if (closing)
        from->closeStudy(closing);
}

void TStudyHandle::discard()
{
    detach();
    THolterStudy* giving = std::exchange(study, nullptr);
    THolterDatabase* from = std::exchange(database, nullptr);
    if (giving)
        discardStudy(*from, giving);
}

void TStudyHandle::closeQuietly() noexcept
{
    try {
        close();
    } catch (...) {
        // The close has let the study go before reporting its error.
    }
}
