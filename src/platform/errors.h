#pragma once
// The error kinds of the system. Each carries the exact text the user or the
// caller is meant to see.
#include <stdexcept>
#include <string>
#include <utility>

namespace holter {

struct HolterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "Class::operation : message" raised by the study model and its neighbours.
struct ModelError : HolterError {
    using HolterError::HolterError;
};

// "error opening file", "error creating file", "invalid open mode",
// "error writing file", or a path-bearing text for platform failures.
struct FileError : HolterError {
    using HolterError::HolterError;
    // The same text, with the file and the system's error number kept for
    // the user's message (errorText).
    FileError(const std::string& text, std::string file, int errorNumber)
        : HolterError(text), path(std::move(file)), errorNumber(errorNumber)
    {
    }
    std::string path;     // empty when unknown
    int errorNumber = 0;  // errno of the failure, 0 when unknown
    FileError(const std::string& text, int errorNumber) : HolterError(text), errorNumber(errorNumber) {}
};

// An edit of a stored study that could not be stored: the text names the
// study, the edit and the cause whole; the file and error number are the
// cause's.
struct StudyEditError : FileError {
    using FileError::FileError;
};

// A save of a study's record the disk did not confirm and that could not be
// taken back either: it stands on the disk, and its caller keeps it in
// memory. The text says so, naming the study and the cause.
struct SaveNotUndoneError : StudyEditError {
    using StudyEditError::StudyEditError;
};

// "TFormX : message" raised by dialogs.
struct DialogError : HolterError {
    using HolterError::HolterError;
};

// The bare messages of the recorder devices ("No se pudo abrir el
// dispositivo USB ...", "port unsupported").
struct DeviceError : HolterError {
    using HolterError::HolterError;
};

struct XmlParseError : HolterError {
    using HolterError::HolterError;
};

struct ConversionError : HolterError {
    using HolterError::HolterError;
};

struct ArchiveError : HolterError {
    using HolterError::HolterError;
};

} // namespace holter
