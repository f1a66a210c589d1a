#pragma once
// The error kinds of the system. Each carries the exact text the user or the
// caller is meant to see.
#include <stdexcept>
#include <string>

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
    FileError(const std::string& what, int code) : HolterError(what), code(code) {}
    // The system's error number of the failure (errno), 0 when unknown.
    int code = 0;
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
