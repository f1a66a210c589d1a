/*
 * Builds and reads binary view records. RecordWriter appends fixed-size values encoded by binio,
 * and it writes strings and byte blocks as an int32 length followed by the bytes. RecordReader
 * must read the same fields in the same order. Every read goes through take, which throws
 * ReportError when the record is too short.
 */
#include "platform/report/viewRecord.h"

#include "platform/binio.h"
#include "platform/report/reportErrors.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace holter::rpt {

namespace {
template <typename T>
void append(QByteArray& out, T v)
{
    // The value is encoded into a local buffer by binio, then exactly sizeof(T) bytes are
    // appended.
    unsigned char b[sizeof(T)];
    binio::put(b, v);
    out.append(reinterpret_cast<const char*>(b), sizeof(T));
}
} // namespace

void RecordWriter::putU8(std::uint8_t v) { append(bytes_, v); }
void RecordWriter::putI16(std::int16_t v) { append(bytes_, v); }
void RecordWriter::putI32(std::int32_t v) { append(bytes_, v); }
void RecordWriter::putU32(std::uint32_t v) { append(bytes_, v); }
void RecordWriter::putF32(float v) { append(bytes_, v); }
void RecordWriter::putF64(double v) { append(bytes_, v); }

// Written as UTF-8, with the byte length as the prefix.
void RecordWriter::putString(const QString& s) { putBytes(s.toUtf8()); }

void RecordWriter::putBytes(const QByteArray& b)
{
    putI32(std::int32_t(b.size()));
    bytes_.append(b);
}

// Always writes exactly width bytes, or nothing when width is not positive. Characters above 255
// become '?', and the text is cut to width-1 bytes so a zero always ends it: "ABCDE" in width 4
// gives "ABC" and a zero.
void RecordWriter::putFixedText(const QString& s, int width)
{
    if (width <= 0)
        return;
    QByteArray field(width, '\0');
    QByteArray text;
    for (QChar c : s)
        text.append(c.unicode() < 256 ? char(c.unicode()) : '?');
    std::memcpy(field.data(), text.constData(), std::min<qsizetype>(text.size(), width - 1));
    bytes_.append(field);
}

// Throws for a negative count or one past the end; otherwise returns the current bytes and moves
// past them.
const unsigned char* RecordReader::take(qsizetype n)
{
    if (n < 0 || n > remaining())
        throw ReportError("view record: truncated record");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.constData()) + pos_;
    pos_ += n;
    return p;
}

std::uint8_t RecordReader::getU8() { return *take(1); }
std::int16_t RecordReader::getI16() { return binio::getI16(take(2)); }
std::int32_t RecordReader::getI32() { return binio::getI32(take(4)); }
std::uint32_t RecordReader::getU32() { return binio::getU32(take(4)); }
float RecordReader::getF32() { return binio::getF32(take(4)); }
double RecordReader::getF64() { return binio::getF64(take(8)); }

QString RecordReader::getString() { return QString::fromUtf8(getBytes()); }

// The length is checked against the remaining bytes before any copy.
QByteArray RecordReader::getBytes()
{
    const std::int32_t n = getCount(1);
    const auto* p = take(n);
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

// Reads exactly width bytes and keeps those before the first zero as Latin-1, matching the writer.
// A negative width throws in take.
QString RecordReader::getFixedText(int width)
{
    const auto* p = take(width);
    qsizetype n = 0;
    while (n < width && p[n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(p), n);
}

// Rejects a negative count, or one whose elements could not fit in the remaining bytes, before the
// caller allocates anything. The product is taken in 64 bits so it cannot overflow; elementSize 0
// checks only the sign.
std::int32_t RecordReader::getCount(int elementSize)
{
    const std::int32_t n = getI32();
    if (n < 0 || (elementSize > 0 && qint64(n) * elementSize > remaining()))
        throw ReportError("view record: count " + std::to_string(n) + " does not fit the record");
    return n;
}

} // namespace holter::rpt
