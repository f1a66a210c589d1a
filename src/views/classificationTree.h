#pragma once
// What the classification view shows of a classification, as plain texts
// and numbers: the nodes of its label tree, its two status lines, where a
// beat is found in it and which beats a set of classes holds.
#include <QString>

#include <string>
#include <vector>

class TBeatClassification;

namespace holter {

// Tree tags: every class, one label of the label list (kLabelTag + its
// position), the beats not classified and the false beats.
inline constexpr int kAllClassesTag = 100;
inline constexpr int kLabelTag = 200;
inline constexpr int kUnclassifiedTag = 300;
inline constexpr int kFalseBeatsTag = 400;

// The label filter that no class carries: the class grid lists nothing.
inline constexpr const char* kNoClassFilter = "---";

struct TClassTreeNode {
    QString caption;
    int tag;
    bool child; // under the classified-beats node
};

// The basic labels in code order, then the subclass labels as added.
std::vector<std::string> labelList(const TBeatClassification& classification);

// The nodes in tree order (pre-order).
std::vector<TClassTreeNode> classTreeNodes(TBeatClassification& classification);

// The line under the class grid for its label filter ("" lists every class).
QString classStatusText(TBeatClassification& classification, const std::string& filter);
// The line under the beat grid for the class it shows (-1 the false beats,
// 0 the unclassified beats); empty for a class the classification lacks.
QString beatStatusText(TBeatClassification& classification, int classId);

// Where a beat of the given class is shown: the tree tag to select and the
// class grid's filter (unset leaves the filter as it is).
struct TBeatPlace {
    int tag = kAllClassesTag;
    bool classPanel = true;
    bool setFilter = false;
    std::string filter;
};
TBeatPlace beatPlace(TBeatClassification& classification, int classId);

// The beats of the classes, class after class, each in the class's order;
// unknown ids add nothing.
std::vector<int> beatsOfClasses(TBeatClassification& classification, const std::vector<int>& classIds);

// Letters a to z compared without case; other characters by their code.
bool sameLabel(const std::string& a, const std::string& b);

} // namespace holter
