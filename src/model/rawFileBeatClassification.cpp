#include "model/rawFileBeatClassification.h"

#include "model/rawFileBeatList.h"
#include "model/rawFileRewrite.h"
#include "model/signal.h"
#include "platform/binio.h"
#include "platform/errors.h"
#include "platform/textcodec.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

using holter::StdioFile;
using namespace holter::binio;

TRawFileBeatClassification::TRawFileBeatClassification(TSignal* signal, TBeatList* beats, const std::string& path,
                                                       unsigned char mode)
    : TBeatClassification(signal, beats), path(path),
      unclassifiedClass(std::make_unique<TBeatClass>(0, signal, beats)),
      deletedBeatsClass(std::make_unique<TBeatClass>(-1, signal, beats))
{
    if (mode == 0) {
        if (!file.open(path, "rb+"))
            throw holter::FileError("error opening file", path, errno);
        readAll();
    } else if (mode == 1) {
        if (!file.open(path, "wb+"))
            throw holter::FileError("error creating file", path, errno);
    } else {
        throw holter::FileError("invalid open mode");
    }
}

TRawFileBeatClassification::~TRawFileBeatClassification()
{
    try {
        if (!discarded)
            save();
    } catch (...) {
        // The caller had its chance through save(); a destructor must not throw.
    }
}

int TRawFileBeatClassification::channelCount() const
{
    return std::min(signal->channelCount, TBeatClass::maxChannels);
}

int TRawFileBeatClassification::getClassCount()
{
    return static_cast<int>(classes.size());
}

TBeatClass* TRawFileBeatClassification::getClass(int id)
{
    const auto it = classes.find(id);
    return it == classes.end() ? nullptr : it->second.get();
}

TBeatClass* TRawFileBeatClassification::createClass(int id)
{
    auto& slot = classes[id];
    slot = std::make_unique<TBeatClass>(id, signal, beats);
    highestId = std::max(highestId, id);
    return slot.get();
}

TBeatClass* TRawFileBeatClassification::newClass()
{
    // A damaged or foreign file may already hold the highest number.
    if (highestId == INT_MAX)
        throw holter::ModelError("TRawFileBeatClassification::newClass : no quedan números de clase");
    return createClass(highestId + 1);
}

void TRawFileBeatClassification::mergeClasses(int survivorId, int mergedId)
{
    if (survivorId == mergedId)
        return;
    TBeatClass* survivor = getClass(survivorId);
    TBeatClass* merged = getClass(mergedId);
    if (survivor == nullptr || merged == nullptr)
        return;
    survivor->merge(*merged);
    classes.erase(mergedId);
}

void TRawFileBeatClassification::deleteClass(int id)
{
    classes.erase(id);
}

TBeatClass* TRawFileBeatClassification::getFirstClass()
{
    cursor = LLONG_MIN;
    return getNextClass();
}

TBeatClass* TRawFileBeatClassification::getNextClass()
{
    if (cursor > INT_MAX)
        return nullptr;
    const auto it = classes.lower_bound(static_cast<int>(std::max<long long>(cursor, INT_MIN)));
    if (it == classes.end()) {
        cursor = LLONG_MAX;
        return nullptr;
    }
    cursor = static_cast<long long>(it->first) + 1;
    return it->second.get();
}

TBeatClass* TRawFileBeatClassification::getUnclassifiedClass()
{
    return unclassifiedClass.get();
}

TBeatClass* TRawFileBeatClassification::getDeletedBeatsClass()
{
    return deletedBeatsClass.get();
}

void TRawFileBeatClassification::save()
{
    if (discarded)
        return;
    // The class each beat stores is the truth the class file is derived
    // from. An edit wrote the beats in place: the class file as it was joins
    // their old records in the study's journal, which goes only once both
    // files are on the disk (the beats synced first, then the class file
    // replaced), so a kill or a power cut anywhere leaves the edit whole or
    // absent at the next opening.
    const std::string content = contents();
    auto* list = dynamic_cast<TRawFileBeatList*>(beats);
    TEditJournal* journal = list ? list->editJournal() : nullptr;
    const bool journaled = journal && (list->overwritesPending() || !journal->isEmpty());
    // Nothing changed since the file was read or written: a close or a
    // second save writes nothing, so an unchanged study costs no disk.
    if (!journaled && (!list || list->pendingCount() == 0) && holter::holdsContent(file, content))
        return;
    if (journaled)
        journal->keepFile(path, content);
    if (list)
        list->sync();
    file = holter::rewriteFile(path, [&](StdioFile& out) { out.write(content.data(), content.size()); });
    if (journaled) {
        journal->fileReplaced(path);
        journal->finish();
    }
}

size_t TRawFileBeatClassification::recordSize(int beats, int templateLength, int channels)
{
    return size_t{92} + 4 * static_cast<size_t>(beats)
           + (8 * static_cast<size_t>(templateLength) + 20) * static_cast<size_t>(channels);
}

int64_t TRawFileBeatClassification::emptyFileSize(int channels, int samplingRate)
{
    const int stored = std::min(channels, TBeatClass::maxChannels);
    return 2 * static_cast<int64_t>(recordSize(0, TBeatClass::templateLengthAt(samplingRate), stored));
}

std::string TRawFileBeatClassification::contents()
{
    cursor = LLONG_MAX;
    std::string out;
    writeClass(out, *deletedBeatsClass);
    writeClass(out, *unclassifiedClass);
    for (const auto& [id, cls] : classes)
        writeClass(out, *cls);
    return out;
}

void TRawFileBeatClassification::writeClass(std::string& out, const TBeatClass& cls) const
{
    const int channels = channelCount();
    const int n = cls.getBeatCount();
    const int m = cls.getTemplateLength();
    const size_t start = out.size();
    out.resize(start + recordSize(n, m, channels));
    auto* p = reinterpret_cast<unsigned char*>(out.data() + start);

    putI32(p, cls.id);
    p += 4;
    std::string label = "%U";
    if (cls.typeCode >= 0 && cls.typeCode < typeCount) {
        label = typeToken(cls.typeCode);
        if (!cls.subtype.empty())
            label += "/" + cls.subtype;
    }
    std::string bytes = holter::text::utf8ToLatin1(label);
    bytes.resize(std::min<size_t>(bytes.size(), labelField - 1));
    std::memcpy(p, bytes.data(), bytes.size());
    p += labelField;

    putI32(p, n);
    p += 4;
    std::vector<int> indices(static_cast<size_t>(n));
    cls.getBeatIndices(indices.data());
    if (!indices.empty())
        std::memcpy(p, indices.data(), 4 * indices.size());
    p += 4 * indices.size();
    putI32(p, m);
    p += 4;
    std::vector<double> sums(static_cast<size_t>(m));
    for (int c = 0; c < channels; ++c) {
        cls.getTemplateSum(c, sums.data());
        std::memcpy(p, sums.data(), 8 * sums.size());
        p += 8 * sums.size();
    }
    putF64(p, cls.getRRSum());
    p += 8;
    for (int c = 0; c < channels; ++c, p += 8)
        putF64(p, cls.getQRSWidthSum(c));
    putF64(p, cls.getRRDeviationSum());
    p += 8;
    p += 8 * static_cast<size_t>(channels); // reserved, zero
    for (int c = 0; c < channels; ++c, p += 4)
        putI32(p, static_cast<int32_t>(cls.getPolaritySum(c)));
}

namespace {

// A label field as save writes it: "%" and a type letter, optionally "/" and
// a subtype, then zeros to the end of the field.
bool isSavedLabel(const unsigned char* field, int width)
{
    if (field[0] != '%' || field[1] < 'A' || field[1] > 'Z')
        return false;
    int i = 2;
    if (field[i] == '/') {
        ++i;
        if (field[i] == 0)
            return false;
        while (i < width && field[i] != 0) {
            if (field[i] < 0x20 || field[i] == 0x7f)
                return false;
            ++i;
        }
    }
    for (; i < width; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

} // namespace

void TRawFileBeatClassification::readAll()
{
    const int64_t size = file.size();
    std::set<int> read;
    int64_t at = 0;
    while (at >= 0 && at < size) {
        file.seek(at);
        int64_t resume = -1;
        if (readClass(size, read, resume)) {
            at = file.tell();
            continue;
        }
        // One damaged number must not cost the classes after it: reading
        // goes on at the next record that looks as save writes them.
        damaged = true;
        at = resume < 0 ? -1 : findRecord(resume, size);
    }
}

int64_t TRawFileBeatClassification::findRecord(int64_t from, int64_t fileSize)
{
    const int channels = channelCount();
    const int64_t head = 4 + labelField + 4;
    constexpr int64_t chunk = 1 << 16;
    std::vector<unsigned char> buffer;
    for (int64_t base = from; base + head <= fileSize; base += chunk) {
        const int64_t length = std::min(chunk + head, fileSize - base);
        buffer.resize(static_cast<size_t>(length));
        file.seek(base);
        if (file.read(buffer.data(), buffer.size()) != buffer.size())
            return -1;
        for (int64_t i = 0; i < chunk && i + head <= length; ++i) {
            const unsigned char* p = buffer.data() + i;
            if (p[4] != '%' || getI32(p) < -1 || !isSavedLabel(p + 4, labelField))
                continue;
            const int32_t n = getI32(p + 4 + labelField);
            const int64_t at = base + i;
            if (n < 0 || at + head + 4 * static_cast<int64_t>(n) + 4 > fileSize)
                continue;
            unsigned char word[4];
            file.seek(at + head + 4 * static_cast<int64_t>(n));
            if (file.read(word, 4) != 4 || getI32(word) != templateLength())
                continue;
            const int64_t end = at + 92 + 4 * static_cast<int64_t>(n)
                                + (8 * static_cast<int64_t>(templateLength()) + 20) * channels;
            if (end <= fileSize)
                return at;
        }
    }
    return -1;
}

int TRawFileBeatClassification::templateLength() const
{
    return unclassifiedClass->getTemplateLength();
}

// A record is sound when its counts fit the file and its template has this
// signal's length, as every save writes it. A damaged one keeps what could
// be trusted of it (its number and label); its members and sums are taken
// again from the beats (incompleteClasses).
bool TRawFileBeatClassification::readClass(int64_t fileSize, std::set<int>& read, int64_t& resume)
{
    auto readExact = [this](void* buffer, size_t n) { return file.read(buffer, n) == n; };
    auto remaining = [&]() { return fileSize - file.tell(); };
    unsigned char word[8];
    resume = -1;

    if (!readExact(word, 4))
        return false;
    const int32_t id = getI32(word);
    // No save writes a number twice: the later record holds, and the file
    // is damaged (a copy is kept before it is rewritten).
    if (!read.insert(id).second)
        damaged = true;
    TBeatClass* cls = id == -1 ? deletedBeatsClass.get() : id == 0 ? unclassifiedClass.get() : createClass(id);
    incomplete.insert(id);

    char field[labelField + 1] = {};
    if (!readExact(field, labelField))
        return false;
    const std::string label = holter::text::latin1ToUtf8(field);
    if (label.starts_with('%')) {
        static constexpr std::string_view letters = "NVFS";
        const size_t found = label.size() > 1 ? letters.find(label[1]) : std::string_view::npos;
        const int code = found == std::string_view::npos ? 4 : static_cast<int>(found);
        const size_t slash = label.find('/');
        if (slash != std::string::npos && slash + 1 == label.size()) {
            // "%N/": the subtype was lost; the type alone still holds.
            ++damagedLabels;
            cls->setType(code, nullptr);
        } else if (slash != std::string::npos) {
            const std::string subtype = label.substr(slash + 1);
            addSubtypeLabel(code, subtype.c_str());
            cls->setType(code, subtype.c_str());
        } else {
            cls->setType(code, nullptr);
        }
    } else {
        // Labels of older files, in words.
        int code = 4;
        if (holter::text::equalsNoCase(label, "Normal"))
            code = 0;
        else if (holter::text::equalsNoCase(label, "Ventricular"))
            code = 1;
        else if (holter::text::equalsNoCase(label, "Supra ventricular"))
            code = 3;
        cls->setType(code, nullptr);
    }

    if (!readExact(word, 4))
        return false;
    resume = file.tell();
    const int32_t n = getI32(word);
    if (n < 0 || 4 * static_cast<int64_t>(n) > remaining())
        return false;
    std::vector<int32_t> indices(static_cast<size_t>(n));
    if (!readExact(indices.data(), 4 * indices.size()))
        return false;
    cls->setBeatIndices(n, indices.data());

    if (!readExact(word, 4))
        return false;
    resume = file.tell();
    const int32_t m = getI32(word);
    const int channels = channelCount();
    if (m < 1 || 8 * static_cast<int64_t>(m) * channels > remaining())
        return false;
    // A longer template is cut to the class's length, a shorter one padded.
    std::vector<double> values(static_cast<size_t>(std::max(m, cls->getTemplateLength())));
    for (int c = 0; c < channels; ++c) {
        std::fill(values.begin(), values.end(), 0.0);
        if (!readExact(values.data(), 8 * static_cast<size_t>(m)))
            return false;
        cls->setTemplateSum(c, values.data());
    }

    if (!readExact(word, 8))
        return false;
    cls->setRRSum(getF64(word));
    for (int c = 0; c < channels; ++c) {
        if (!readExact(word, 8))
            return false;
        cls->setQRSWidthSum(c, getF64(word));
    }
    if (!readExact(word, 8))
        return false;
    cls->setRRDeviationSum(getF64(word));
    for (int c = 0; c < channels; ++c)
        if (!readExact(word, 8))
            return false;
    for (int c = 0; c < channels; ++c) {
        if (!readExact(word, 4))
            return false;
        cls->setPolaritySum(c, getI32(word));
    }
    // A template of another length was not written for this signal: the
    // count before it may be as wrong, and so may be where the next record
    // begins.
    if (m != cls->getTemplateLength())
        return false;
    incomplete.erase(id);
    return true;
}
