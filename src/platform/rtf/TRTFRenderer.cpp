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

void TRTFRenderer::execute()
{
    init();
    if (parser_.parse() && !segments_.empty())
        flushPara(); // text after the last \par
    done();
}

void TRTFRenderer::init()
{
    group_ = TRTFGroup::RTF_GROUP;
    groupDepth_ = 0;
    setFont(textAttributes_);
    canvas_.beginText(left_, top_);
}

void TRTFRenderer::done()
{
    canvas_.endText();
}

void TRTFRenderer::setFont(const TRTFTextAttributes& attributes)
{
    canvas_.setFont(attributes);
}

void TRTFRenderer::onBeginGroup()
{
    // The parser never nests deeper than the stack holds.
    if (groupDepth_ < TRTFParser::kMaxDepth)
        groupStack_[static_cast<size_t>(groupDepth_++)] = group_;
    groupStart_ = true;
}

void TRTFRenderer::onEndGroup()
{
    if (groupDepth_ > 0)
        group_ = groupStack_[static_cast<size_t>(--groupDepth_)];
}

void TRTFRenderer::append(std::u32string text)
{
    if (group_ != TRTFGroup::RTF_GROUP || text.empty())
        return;
    segments_.push_back({std::move(text), textAttributes_});
}

void TRTFRenderer::onControlWord(const std::string& word, bool hasParam, int param)
{
    if (word == "plain") {
        textAttributes_.reset();
    } else if (word == "b") {
        textAttributes_.bold = !hasParam || param != 0;
    } else if (word == "i") {
        textAttributes_.italic = !hasParam || param != 0;
    } else if (word == "fs") {
        if (hasParam)
            textAttributes_.fontSize = param;
    } else if (word == "par") {
        flushPara();
    } else if (word == "tab") {
        append(U"        ");
    } else if (word == "\\'") {
        if (hasParam)
            append(std::u32string(1, text::cp1252ToUnicode(static_cast<unsigned char>(param))));
    } else if (word == "fonttbl") {
        group_ = TRTFGroup::FONTTBL_GROUP;
    } else if (word == "colortbl") {
        group_ = TRTFGroup::COLORTBL_GROUP;
    } else if (groupStart_ && groupDepth_ > 0 && isSkippedDestination(word)) {
        group_ = TRTFGroup::SKIPPED_GROUP;
    }
    groupStart_ = false;
}

void TRTFRenderer::onContent(const std::string& content)
{
    groupStart_ = false;
    append(text::utf8ToUnicode(content));
}

// Characters are counted from 1 within a segment, as positions (segment,
// character); a position past a segment's end stands for its end.
void TRTFRenderer::drawLine(size_t ls, size_t lp, size_t bs, size_t bp)
{
    for (size_t s = ls; s <= bs && s < segments_.size(); ++s) {
        const std::u32string& t = segments_[s].text;
        const size_t from = s == ls ? lp : 1;
        const size_t to = s == bs ? bp : t.size() + 1; // exclusive
        setFont(segments_[s].textAttributes);
        if (from < to && from <= t.size())
            canvas_.showText(std::u32string_view(t).substr(from - 1, std::min(to, t.size() + 1) - from));
    }
}

void TRTFRenderer::flushPara()
{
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
            ++p;
            if (p > L) {
                ++s;
                p = 1;
            }
            continue;
        }
        if (!haveBreak) {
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
        drawLine(ls, lp, bs, bp);
        canvas_.moveToNextLine();
        w = 0;
        ls = s = bs;
        lp = p = bp;
        haveBreak = false;
    }
    if (n > 0)
        drawLine(ls, lp, n - 1, segments_[n - 1].text.size() + 1);
    canvas_.moveToNextLine();
    segments_.clear();
}

} // namespace holter::rtf
