#include "recorders/importListing.h"

#include "platform/dateText.h"
#include "recorders/legacyHeader.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace fs = std::filesystem;

std::vector<fs::path> regularFilesOf(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (it->is_regular_file(statusError))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return files;
}

QString shortDateTimeText(const RecordingDateTime& t, const QLocale& locale)
{
    return holter::shortDateText(QDate(t.year, t.month, t.day), locale) + ' '
           + locale.toString(QTime(t.hour, t.minute, t.second), QLocale::ShortFormat);
}

std::vector<ImportListRow> listRecordingFiles(const fs::path& folder, const QLocale& locale)
{
    std::vector<ImportListRow> rows;
    for (const fs::path& file : regularFilesOf(folder)) {
        const std::optional<RecordingSummary> s = summarizeRecording(file);
        if (!s)
            continue;
        rows.push_back({QString::fromStdString(file.filename().string()), QString::fromStdString(s->patient),
                        s->recorded ? shortDateTimeText(*s->recorded, locale) : QString()});
    }
    return rows;
}

std::vector<ImportListRow> listLegacyFiles(const fs::path& folder)
{
    std::vector<ImportListRow> rows;
    for (const fs::path& file : regularFilesOf(folder)) {
        LegacyHeader h;
        if (!readLegacyHeader(file.string(), h))
            continue;
        rows.push_back({QString::fromStdString(file.filename().string()), QString::fromStdString(legacyPatientText(h)),
                        QString::fromStdString(legacyDateText(h))});
    }
    return rows;
}
