#include "platform/rtf/TRTFRenderer.h"

#include "platform/cp1252.h"
#include "platform/rtf/rtfDestinations.h"

#include <algorithm>
#include <utility>

namespace holter::rtf {


TRTFRenderer::TRTFRenderer(std::string rtf, IRTFCanvas& canvas, double left, double top, double width, double height)
    : parser_(std::move(rtf)), canvas_(canvas), left_(left), top_(top), width_(width), height_(height)
{
    parser_.OnBeginGroup = [this] { onBeginGroup(); };
    parser_.OnEndGroup = [this] { onEndGroup(); };
    parser_.OnControlWord = [this](const std::string& w, bool h, int p) { onControlWord(w, h, p); };
    parser_.OnContent = [this](const std::string& c) { onContent(c); };
}

void TRTFRenderer::setLineWindow(int firstLine)
{
    windowed_ = true;
    firstLine_ = std::max(firstLine, 0);
}

void TRTFRenderer::execute()
{
    init();
    // A failed parse appends nothing, so only the canvas's text is begun and ended.
    if (parser_.parse() && !segments_.empty())
        flushPara(); // text after the last \par
    done();
}

void TRTFRenderer::init()
{
    group_ = TRTFGroup::RTF_GROUP;
    groupDepth_ = 0;
    unicodeSkip_ = 1;
    pendingSkip_ = 0;
    lineIndex_ = linesDrawn_ = 0;
    full_ = false;
    usedHeight_ = 0;
    setFont(textAttributes_);
    // Matches beginText, which puts the first baseline one font size below the top.
    baseline_ = canvasFont_.points();
    canvas_.beginText(left_, top_);
}

void TRTFRenderer::done()
{
    canvas_.endText();
}

void TRTFRenderer::setFont(const TRTFTextAttributes& attributes)
{
    canvasFont_ = attributes;
    canvas_.setFont(attributes);
}

void TRTFRenderer::onBeginGroup()
{
    // The parser never nests deeper than the stack holds.
    if (groupDepth_ < TRTFParser::kMaxDepth)
        groupStack_[static_cast<size_t>(groupDepth_++)] = {group_, textAttributes_, unicodeSkip_};
    groupStart_ = true;
    pendingSkip_ = 0;
}

void TRTFRenderer::onEndGroup()
{
    // The formatting in force when the group opened comes back.
    if (groupDepth_ > 0) {
        const GroupState& state = groupStack_[static_cast<size_t>(--groupDepth_)];
        group_ = state.group;
        textAttributes_ = state.attributes;
        unicodeSkip_ = state.unicodeSkip;
    }
    pendingSkip_ = 0;
}

void TRTFRenderer::append(std::u32string text)
{
    if (group_ != TRTFGroup::RTF_GROUP || text.empty())
        return;
    segments_.push_back({std::move(text), textAttributes_});
}

void TRTFRenderer::onControlWord(const std::string& word, bool hasParam, int param)
{
    // A \'hh right after a \u is its fallback, not text.
    if (pendingSkip_ > 0 && word == "\\'") {
        --pendingSkip_;
        groupStart_ = false;
        return;
    }
    pendingSkip_ = 0;
    if (word == "plain") {
        textAttributes_.reset();
    } else if (word == "b") {
        textAttributes_.bold = !hasParam || param != 0;
    } else if (word == "i") {
        textAttributes_.italic = !hasParam || param != 0;
    } else if (word == "fs") {
        if (hasParam)
            textAttributes_.fontSize = param;
    } else if (word == "par" || word == "line") {
        // Without paragraph spacing a line break lays out as a paragraph end.
        flushPara();
    } else if (word == "tab") {
        append(U"        ");
    } else if (word == "\\'") {
        if (hasParam)
            append(std::u32string(1, text::cp1252ToUnicode(static_cast<unsigned char>(param))));
    } else if (word == "u") {
        if (hasParam)
            unicode(static_cast<char32_t>(param < 0 ? param + 65536 : param));
        // Set even without a parameter, so the following fallback is dropped either way.
        pendingSkip_ = unicodeSkip_;
    } else if (word == "uc") {
        unicodeSkip_ = hasParam ? std::max(param, 0) : 1;
    } else if (word == "fonttbl") {
        group_ = TRTFGroup::FONTTBL_GROUP;
    } else if (word == "colortbl") {
        group_ = TRTFGroup::COLORTBL_GROUP;
    } else if (groupStart_ && groupDepth_ > 0 && isSkippedDestination(word)) {
        group_ = TRTFGroup::SKIPPED_GROUP;
    }
    groupStart_ = false;
}

void TRTFRenderer::unicode(char32_t c)
{
    // Characters beyond 16 bits come as a surrogate pair, two escapes.
    const bool high = c >= 0xD800 && c < 0xDC00, low = c >= 0xDC00 && c < 0xE000;
    if (high) {
        highSurrogate_ = c;
        return;
    }
    if (low && highSurrogate_)
        c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00);
    else if (low)
        c = 0xFFFD;
    highSurrogate_ = 0;
    append(std::u32string(1, c));
}

void TRTFRenderer::onContent(const std::string& content)
{
    groupStart_ = false;
    std::u32string text = text::utf8ToUnicode(content);
    const size_t drop = std::min(static_cast<size_t>(pendingSkip_), text.size());
    text.erase(0, drop);
    pendingSkip_ = 0;
    append(std::move(text));
}

// Characters are counted from 1 within a segment, as positions (segment,
// character); a position past a segment's end stands for its end.
void TRTFRenderer::drawLine(size_t ls, size_t lp, size_t bs, size_t bp)
{
    // Each segment's font is set even for an empty slice, so canvasFont_ ends as the last
    // segment's font, which emitLine then uses to step the baseline.
    for (size_t s = ls; s <= bs && s < segments_.size(); ++s) {
        const std::u32string& t = segments_[s].text;
        const size_t from = s == ls ? lp : 1;
        const size_t to = s == bs ? bp : t.size() + 1; // exclusive
        setFont(segments_[s].textAttributes);
        if (from < to && from <= t.size())
            canvas_.showText(std::u32string_view(t).substr(from - 1, std::min(to, t.size() + 1) - from));
    }
}

double TRTFRenderer::lineSize(size_t ls, size_t lp, size_t bs, size_t bp) const
{
    double size = 0;
    for (size_t s = ls; s <= bs && s < segments_.size(); ++s) {
        const size_t from = s == ls ? lp : 1;
        const size_t to = s == bs ? bp : segments_[s].text.size() + 1;
        if (from < to && from <= segments_[s].text.size())
            size = std::max(size, static_cast<double>(segments_[s].textAttributes.points()));
    }
    return size > 0 ? size : canvasFont_.points();
}

void TRTFRenderer::emitLine(size_t ls, size_t lp, size_t bs, size_t bp)
{
    // Tested before the count rises, so lineIndex_ here is this line's 0-based index; once full_
    // is set, the remaining lines are only counted.
    const bool inWindow = !windowed_ || (lineIndex_ >= firstLine_ && !full_);
    ++lineIndex_;
    if (!inWindow)
        return;
    // The line fits when its descenders (a quarter of its size) stay inside.
    const double bottom = baseline_ + lineSize(ls, lp, bs, bp) / 4;
    // The first line drawn is drawn even when it overflows, so a window shows at least one line.
    if (windowed_ && linesDrawn_ > 0 && bottom > height_) {
        full_ = true;
        return;
    }
    drawLine(ls, lp, bs, bp);
    canvas_.moveToNextLine();
    ++linesDrawn_;
    usedHeight_ = bottom;
    baseline_ += canvasFont_.points();
}

void TRTFRenderer::flushPara()
{
    // Positions are 1-based. w sums the widths of the pieces since the line start; each piece is a
    // word, its trailing spaces and the next word's first character, so a break after the spaces
    // counts only when that character also fits. E.g. at 10 units a character and a W of 100, "aaa
    // bbb" measures "aaa b" as 50 and sets the break at position 5, the first b; "bb" then adds
    // 20, and the whole text is one line.
    const double W = width_;
    const size_t n = segments_.size();
    double w = 0;
    size_t ls = 0, lp = 1; // line start
    size_t s = 0, p = 1;   // scan position
    bool haveBreak = false;
    size_t bs = 0, bp = 1; // break point

    while (s < n) {
        const std::u32string& t = segments_[s].text;
        const size_t L = t.size();
        if (p > L) {
            // Nothing left of this segment to measure.
            ++s;
            p = 1;
            // A line start that sits past the end of a segment moves on to the next segment while
            // nothing has been measured, so a line does not begin in an empty tail.
            if (ls < s && lp > segments_[ls].text.size() && w == 0) {
                ls = s;
                lp = 1;
            }
            continue;
        }
        const TRTFTextAttributes& attributes = segments_[s].textAttributes;
        const size_t start = p;
        while (p <= L && t[p - 1] != U' ')
            ++p;
        std::u32string_view piece;
        if (p <= L) {
            while (p <= L && t[p - 1] == U' ')
                ++p;
            // Through the first character after the spaces.
            piece = std::u32string_view(t).substr(start - 1, std::min(p, L) - start + 1);
            w += canvas_.textWidth(attributes, piece);
            if (w < W) {
                haveBreak = true;
                bs = s;
                bp = p;
            }
        } else {
            piece = std::u32string_view(t).substr(start - 1);
            w += canvas_.textWidth(attributes, piece);
        }
        if (w < W) {
            // The character after the spaces was measured with this piece, so scanning resumes
            // after it.
            ++p;
            if (p > L) {
                ++s;
                p = 1;
            }
            continue;
        }
        if (!haveBreak) {
            // The width left for this piece is its own width plus what remains of W; e.g. W 100, w
            // 130 and a piece of 80 leave 50.
            const double room = canvas_.textWidth(attributes, piece) + (W - w);
            const int m = canvas_.measureText(attributes, piece, room);
            bs = s;
            bp = start + static_cast<size_t>(std::max(m, 0));
            // A box narrower than one character still takes one per line.
            if (bs == ls && bp == lp)
                ++bp;
        }
        if (bs == n - 1 && bp > segments_[bs].text.size())
            break; // the rest is the paragraph's last line
        emitLine(ls, lp, bs, bp);
        w = 0;
        // Scanning restarts at the break, so characters measured after it are measured again for
        // the next line.
        ls = s = bs;
        lp = p = bp;
        haveBreak = false;
    }
    // The last line is always emitted, so a \par with no text still takes one line.
    if (n > 0)
        emitLine(ls, lp, n - 1, segments_[n - 1].text.size() + 1);
    else
        emitLine(0, 1, 0, 1); // an empty paragraph: an empty line
    segments_.clear();
}

} // namespace holter::rtf
