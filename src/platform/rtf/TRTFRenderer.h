#pragma once
// Lays rich text out as left-aligned lines in a box: greedy breaks after runs
// of spaces, words wider than the box cut where they stop fitting, one face
// and size per run. The same layout serves the PDF page and the screen, so a
// text breaks alike in the preview, in print and in the PDF.
#include "platform/rtf/IRTFCanvas.h"
#include "platform/rtf/TRTFGroup.h"
#include "platform/rtf/TRTFParser.h"
#include "platform/rtf/TRTFTextAttributes.h"
#include "platform/rtf/TRTFTextSegment.h"

#include <array>
#include <string>
#include <vector>

namespace holter::rtf {

class TRTFRenderer {
public:
    // The box is given by its left edge, top and width. The height is used
    // only with a line window.
    TRTFRenderer(std::string rtf, IRTFCanvas& canvas, double left, double top, double width, double height);

    // Draws only the lines from `firstLine` on (counted from 0 over the whole
    // text) that fit in the box's height, at least one; the lines before are
    // laid out but not drawn. Without a window every line is drawn.
    void setLineWindow(int firstLine);

    void execute();

    // After execute: lines of the whole text, lines drawn, and the height
    // from the box's top to below the last line drawn.
    int lineCount() const { return lineIndex_; }
    int linesDrawn() const { return linesDrawn_; }
    double usedHeight() const { return usedHeight_; }

private:
    void init();
    void done();
    void setFont(const TRTFTextAttributes& attributes);
    void onBeginGroup();
    void onEndGroup();
    void onControlWord(const std::string& word, bool hasParam, int param);
    void onContent(const std::string& content);
    void append(std::u32string text);
    void unicode(char32_t c);
    void flushPara();
    void drawLine(size_t fromSegment, size_t fromChar, size_t toSegment, size_t toChar);
    // One laid-out line: drawn and ended when it lies in the window.
    void emitLine(size_t fromSegment, size_t fromChar, size_t toSegment, size_t toChar);
    double lineSize(size_t fromSegment, size_t fromChar, size_t toSegment, size_t toChar) const;

    TRTFParser parser_;
    IRTFCanvas& canvas_;
    double left_;
    double top_;
    double width_;
    double height_;
    TRTFTextAttributes textAttributes_;
    std::vector<TRTFTextSegment> segments_;
    TRTFGroup group_ = TRTFGroup::RTF_GROUP;
    int groupDepth_ = 0;
    bool groupStart_ = false; // no word or text read yet in this group
    int unicodeSkip_ = 1;     // \uc: fallback characters that follow a \u
    int pendingSkip_ = 0;     // fallback characters still to drop
    char32_t highSurrogate_ = 0;
    // What a group's end restores: its kind, formatting and \uc.
    struct GroupState {
        TRTFGroup group = TRTFGroup::RTF_GROUP;
        TRTFTextAttributes attributes;
        int unicodeSkip = 1;
    };
    std::array<GroupState, TRTFParser::kMaxDepth> groupStack_{};

    bool windowed_ = false;
    int firstLine_ = 0;
    int lineIndex_ = 0;
    int linesDrawn_ = 0;
    bool full_ = false;
    TRTFTextAttributes canvasFont_; // the font last given to the canvas
    double baseline_ = 0;           // of the next line drawn, from the top
    double usedHeight_ = 0;
};

} // namespace holter::rtf
