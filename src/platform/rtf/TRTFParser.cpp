/*
 * Reads RTF bytes one token at a time. getch turns each byte into token_: a value 0–255 for text,
 * or a marker for a backslash, an unescaped brace or the end, with \\, \{ and \} handed on as
 * plain bytes. controlWord reads the word after a backslash. content walks the document group and
 * gathers text bytes in a pending string that is flushed before every other event. parse primes
 * the first token, checks for \rtf and then hands the rest to content.
 */
#include "platform/rtf/TRTFParser.h"

#include <utility>

namespace holter::rtf {

namespace {

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
int hexValue(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

TRTFParser::TRTFParser(std::string text) : text_(std::move(text)) {}

void TRTFParser::getch()
{
    if (pos_ >= text_.size()) {
        token_ = kEnd;
        return;
    }
    const auto c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '\\') {
        if (pos_ < text_.size() && (text_[pos_] == '\\' || text_[pos_] == '{' || text_[pos_] == '}')) {
            token_ = static_cast<unsigned char>(text_[pos_++]);
            return;
        }
        token_ = kControl;
        return;
    }
    if (c == '{')
        token_ = kGroupOpen;
    else if (c == '}')
        token_ = kGroupClose;
    else
        token_ = c;
}

void TRTFParser::accept(int token)
{
    if (token_ == token)
        getch();
}

void TRTFParser::controlWord(std::string& word, bool& hasParam, int& param)
{
    word.clear();
    hasParam = false;
    param = 0;
    accept(kControl);
    // \'hh gives the word \' with the byte as its parameter, e.g. \'e9 gives 233; a non-hex digit
    // leaves hasParam false and stays the current token.
    if (token_ == '\'') {
        getch();
        word = "\\'";
        const int high = hexValue(token_);
        if (high >= 0) {
            getch();
            const int low = hexValue(token_);
            if (low >= 0) {
                getch();
                hasParam = true;
                param = high * 16 + low;
            }
        }
        return;
    }
    // \* marks a destination a reader may skip; it is a symbol like the others.
    if (token_ == '-' || token_ == ':' || token_ == '_' || token_ == '|' || token_ == '~' || token_ == '*') {
        word += '\\';
        word += static_cast<char>(token_);
        getch();
        return;
    }
    while (isLetter(token_)) {
        word += static_cast<char>(token_);
        getch();
    }
    bool negative = false;
    if (token_ == '-') {
        negative = true;
        getch();
    }
    int value = 0;
    while (isDigit(token_)) {
        hasParam = true;
        value = value * 10 + (token_ - '0');
        if (value > 32767)
            value = 32767;
        getch();
    }
    param = hasParam && negative ? -value : value;
    // The one space that ends a control word belongs to it and is not text.
    if (token_ == ' ')
        getch();
}

void TRTFParser::flush(std::string& pending)
{
    if (!pending.empty() && OnContent)
        OnContent(pending);
    pending.clear();
}

void TRTFParser::skipGroup()
{
    // Called with token_ on the opening brace, so open reaches 1 at once and the loop ends after
    // the matching close, or at the end of the text.
    int open = 0;
    while (token_ != kEnd) {
        if (token_ == kGroupOpen)
            ++open;
        else if (token_ == kGroupClose && --open == 0) {
            getch();
            return;
        }
        getch();
    }
}

// The content of the document group and every group inside it. Text still
// pending when a group closes, or when the text ends, is reported.
void TRTFParser::content()
{
    std::string pending;
    std::string word;
    int depth = 0;
    for (;;) {
        if (token_ == kEnd) {
            flush(pending);
            // The depth nested groups plus the document group each get an end.
            for (int i = 0; i <= depth; ++i)
                if (OnEndGroup)
                    OnEndGroup();
            return;
        }
        if (token_ == kGroupClose) {
            flush(pending);
            if (OnEndGroup)
                OnEndGroup();
            // The document group's own brace is left for parse to accept.
            if (depth == 0)
                return;
            --depth;
            getch();
        } else if (token_ == kControl) {
            flush(pending);
            bool hasParam = false;
            int param = 0;
            controlWord(word, hasParam, param);
            if (OnControlWord)
                OnControlWord(word, hasParam, param);
        } else if (token_ == kGroupOpen) {
            flush(pending);
            if (depth >= kMaxDepth) {
                skipGroup();
                continue;
            }
            if (OnBeginGroup)
                OnBeginGroup();
            ++depth;
            getch();
        } else {
            // Bytes below 32, such as CR and LF, are dropped; markers never reach this branch.
            if (token_ >= 32)
                pending += static_cast<char>(token_);
            getch();
        }
    }
}

bool TRTFParser::parse()
{
    pos_ = 0;
    getch();
    accept(kGroupOpen);
    std::string word;
    bool hasParam = false;
    int param = 0;
    controlWord(word, hasParam, param);
    if (word != "rtf")
        return false;
    version_ = param;
    // Whatever word follows \rtf is kept as the charset, and its parameter is discarded.
    controlWord(charset_, hasParam, param);
    content();
    accept(kGroupClose);
    return true;
}

} // namespace holter::rtf
