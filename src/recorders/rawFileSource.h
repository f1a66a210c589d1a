#pragma once
// A raw sample file: the samples after a header of known length, one byte
// per sample, channels interleaved.
#include "platform/stdioFile.h"
#include "recorders/source.h"

#include <cstdint>
#include <string>

class TRawFileSource : public TSource {
public:
    // Opens the file for reading; throws FileError with the translated
    // "No se pudo abrir el archivo" when it cannot.
    TRawFileSource(const std::string& path, int channelCount, int samplingRate, int headerLength);

    void open() override;
    // Whole samples per channel after the header: what the file holds,
    // whatever its header declares.
    int64_t samplesPerChannel();
    // True until a read has met the end of the file (the stream's end-of-file
    // indicator, so a full read that stops exactly at the end leaves it active).
    bool isActive() override;
    int getProgress() override;
    // 0 at the end; negative only when the file cannot be read at all.
    int read(void* buffer, int n) override;
    // The file stays open until the source is deleted.
    void close() override {}

    int getChannelCount() override { return channelCount; }
    int getSamplingRate() override { return samplingRate; }
    int getBytesPerSample() override { return 1; }
    int getBitsPerSample() override { return 8; }
    double getMinValue() override { return -4.0; }
    double getMaxValue() override { return 4.0; }

private:
    holter::StdioFile file;
    int headerLength;
    int64_t dataLength = 0;
    int channelCount;
    int samplingRate;
};
