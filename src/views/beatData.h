#pragma once
// The measurements of one beat as the beat-data panel lists them: its class,
// rhythm values and, per channel, waves, ST, QRS, PR, QT and QTc lines.
#include <QString>

#include <optional>
#include <vector>

class TBeatClassification;
class TBeatList;
class TSignal;

namespace holter {

struct BeatDataNode {
    QString text;
    std::vector<BeatDataNode> children;
};

// Nothing when the list has no beat of that index. The channels are those
// of `signal`, whose lsb turns sample steps into millimetres.
std::optional<BeatDataNode> beatDataTree(TBeatList& beats, TBeatClassification* classification,
                                         TSignal* signal, int beatIndex);

} // namespace holter
