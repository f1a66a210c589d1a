#pragma once
// A small reader of RTF: reports groups, control words and text through
// handlers. It reads bytes; raw bytes above 127 are passed on as they stand
// (the stored conclusion is UTF-8), characters written as \'hh come as
// control words.
#include <functional>
#include <string>

namespace holter::rtf {

class TRTFParser {
public:
    using TRTFBeginGroupEvent = std::function<void()>;
    using TRTFEndGroupEvent = std::function<void()>;
    using TRTFControlWordEvent = std::function<void(const std::string& controlWord, bool hasParam, int param)>;
    using TRTFContentEvent = std::function<void(const std::string& content)>;

    // Groups nested deeper than this below the document group are skipped
    // whole, with nothing reported for them.
    static constexpr int kMaxDepth = 100;

    explicit TRTFParser(std::string text);

    TRTFBeginGroupEvent OnBeginGroup;
    TRTFEndGroupEvent OnEndGroup;
    TRTFControlWordEvent OnControlWord;
    TRTFContentEvent OnContent;

    // Reads the whole text through the handlers; false, with nothing
    // reported, when the first control word is not "rtf". A text that ends
    // inside open groups closes each of them.
    bool parse();

    int version() const noexcept { return version_; }
    const std::string& charset() const noexcept { return charset_; }

private:
    // Markers lie outside the byte range, so every byte can be text.
    enum : int { kControl = 256, kGroupOpen = 257, kGroupClose = 258, kEnd = 259 };

    void getch();
    void accept(int token);
    void controlWord(std::string& word, bool& hasParam, int& param);
    void content();
    void skipGroup();
    void flush(std::string& pending);

    std::string text_;
    size_t pos_ = 0;
    int token_ = kEnd;
    int version_ = 0;
    std::string charset_;
};

} // namespace holter::rtf
