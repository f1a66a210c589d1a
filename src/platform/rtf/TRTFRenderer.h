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
    // The box is given by its left edge, top and width; the height is not
    // used: text is not clipped and may run below the box.
    TRTFRenderer(std::string rtf, IRTFCanvas& canvas, double left, double top, double width, double height);

    void execute();

private:
    void init();
    void done();
    void setFont(const TRTFTextAttributes& attributes);
    void onBeginGroup();
    void onEndGroup();
    void onControlWord(const std::string& word, bool hasParam, int param);
    void onContent(const std::string& content);
    void append(std::u32string text);
    void flushPara();
    void drawLine(size_t fromSegment, size_t fromChar, size_t toSegment, size_t toChar);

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
    std::array<TRTFGroup, TRTFParser::kMaxDepth> groupStack_{};
};

} // namespace holter::rtf
