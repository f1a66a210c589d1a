#pragma once
// The little-endian records in which views keep themselves in prepared
// pages. The reader checks every length and count against the bytes that
// remain before it allocates or reads, so a damaged record is rejected with
// ReportError instead of over-reading.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace holter::rpt {

class RecordWriter {
public:
    void putU8(std::uint8_t v);
    void putI16(std::int16_t v);
    void putI32(std::int32_t v);
    void putU32(std::uint32_t v);
    void putF32(float v);
    void putF64(double v);
    // Length-prefixed UTF-8.
    void putString(const QString& s);
    // Length-prefixed raw bytes.
    void putBytes(const QByteArray& b);
    // A field of `width` bytes: the Latin-1 text cut to width - 1 bytes, its
    // NUL and zero padding.
    void putFixedText(const QString& s, int width);

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

class RecordReader {
public:
    explicit RecordReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    std::uint8_t getU8();
    std::int16_t getI16();
    std::int32_t getI32();
    std::uint32_t getU32();
    float getF32();
    double getF64();
    QString getString();
    QByteArray getBytes();
    QString getFixedText(int width);
    // A count of elements of `elementSize` bytes each that must follow: a
    // negative count or one larger than the remaining bytes is rejected.
    std::int32_t getCount(int elementSize);

    qsizetype remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

private:
    const unsigned char* take(qsizetype n);
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

} // namespace holter::rpt
