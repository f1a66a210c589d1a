#pragma once
// The rows of the two import dialogs' file lists. Only regular files are
// opened: a FIFO or a device in the folder would block the listing.
#include "recorders/recordingHeader.h"

#include <QLocale>
#include <QString>

#include <filesystem>
#include <vector>

struct ImportListRow {
    QString fileName;
    QString patient;
    QString dateTime;
};

// A folder as an import dialog lists it: its rows, and by name the regular
// files that are no recording of the dialog's kind, which it leaves out.
struct ImportFolderListing {
    std::vector<ImportListRow> rows;
    std::vector<QString> leftOut;
};

// The regular files of a folder (hidden ones included, links followed),
// sorted by name; none when the folder cannot be read.
std::vector<std::filesystem::path> regularFilesOf(const std::filesystem::path& folder);

// The moment in the locale's short date and short time formats.
QString shortDateTimeText(const RecordingDateTime& t, const QLocale& locale);

// Every recording file of the system's own format; the date column is empty
// for a recording date that is not valid. The other files are left out.
ImportFolderListing listRecordingFiles(const std::filesystem::path& folder, const QLocale& locale = QLocale());
// Every file that opens, read as a legacy recording.
std::vector<ImportListRow> listLegacyFiles(const std::filesystem::path& folder);
