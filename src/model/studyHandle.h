#pragma once
// An open study, owned: the handle's going closes it, and whatever lives on
// the study (its analyses) leaves it first. Every road that opens or creates
// a study holds one, and hands it on by moving it.
#include <memory>

class THolterDatabase;
class THolterStudy;

// What lives on an open study and must go before the study closes.
class IStudyAttachment {
public:
    virtual ~IStudyAttachment() = default;
};

class TStudyHandle {
public:
    TStudyHandle() = default;
    // Takes over `study`, open in `database`; a null study gives an empty handle.
    TStudyHandle(THolterDatabase& database, THolterStudy* study) noexcept;
    // Opens a stored study; ModelError when the database has none by that number.
    static TStudyHandle open(THolterDatabase& database, int studyId);

    TStudyHandle(TStudyHandle&& other) noexcept;
    TStudyHandle& operator=(TStudyHandle&& other) noexcept;
    TStudyHandle(const TStudyHandle&) = delete;
    TStudyHandle& operator=(const TStudyHandle&) = delete;
    // Closes what it holds; an error then is dropped, as on every error
    // path the first error is the one to tell.
    ~TStudyHandle();

    THolterStudy* get() const { return study; }
    THolterStudy* operator->() const { return study; }
    THolterStudy& operator*() const { return *study; }
    explicit operator bool() const { return study != nullptr; }

    // Lives on the study until it closes; one at a time, the earlier goes first.
    void attach(std::unique_ptr<IStudyAttachment> attachment);
    // The attachment goes now, the study stays open.
    void detach() noexcept;
    // Closes the study now; its errors pass on, and the handle is empty
    // either way.
    void close();
    // Closes the study and deletes it with its files: a study given up.
    void discard();

private:
    void closeQuietly() noexcept;

    THolterDatabase* database = nullptr;
    THolterStudy* study = nullptr;
    std::unique_ptr<IStudyAttachment> attached;
};
