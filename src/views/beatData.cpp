#include "views/beatData.h"

#include "model/beat.h"
#include "model/beatClass.h"
#include "model/beatClassification.h"
#include "model/signal.h"
#include "platform/formatPattern.h"
#include "platform/i18n.h"
#include "platform/uiText.h"

#include <QLocale>

#include <cmath>

namespace holter {

namespace {

QString number(const QString& pattern, double value) { return formatFloat(pattern, value); }

BeatDataNode channelNode(const TBeat& beat, const TSignal& signal, int channel)
{
    const TChannel* c = signal.channels[static_cast<std::size_t>(channel)].get();
    BeatDataNode node{c ? QString::fromUtf8(c->getName()) : QString(), {}};
    auto add = [&node](QString text) { node.children.push_back({std::move(text), {}}); };
    using enum TChannelMeasure;
    auto has = [&](TChannelMeasure kind) { return beat.hasChannelValue(channel, kind); };
    auto value = [&](TChannelMeasure kind) { return beat.getChannelValue(channel, kind); };

    if (has(QWave) && has(RWave) && has(SWave)) {
        add(uiText("QRS presente"));
    } else {
        if (!has(QWave))
            add(uiText("Onda Q ausente"));
        if (!has(RWave))
            add(uiText("Onda R ausente"));
        if (!has(SWave))
            add(uiText("Onda S ausente"));
    }
    const double mm = signal.lsb * 10.0;
    if (has(StLevel)) {
        // A printf text, but its number with the user's decimal separator as
        // the panel's other numbers (the catalog keeps the one conversion).
        QString line = QString::fromStdString(i18n::translateFormat(i18n::kDefaultDomain, "Desnivel ST= %.1f mm"));
        line.replace(QStringLiteral("%.1f"), QLocale().toString(value(StLevel) * mm, 'f', 1));
        add(line);
    }
    if (has(StSlope)) {
        const int slope = static_cast<int>(value(StSlope));
        add(uiText("Pendiente ST= ") +
            (slope == -1 ? uiText("negativa") : slope == 1 ? uiText("positiva") : uiText("horizontal")));
    }
    if (has(QrsAmplitude))
        add(number(uiText("'Amplitud QRS=' 0.0 'mm'"), value(QrsAmplitude) * mm));
    if (has(QrsWidth))
        add(number(uiText("'Ancho QRS=' 0.00 'seg.'"), value(QrsWidth)));
    if (has(PR))
        add(number(uiText("'Intervalo PR=' 0.00 'seg.'"), value(PR)));
    if (has(QT)) {
        add(number(uiText("'Intervalo QT=' 0.00 'seg.'"), value(QT)));
        const double rr = beat.getGlobalValue(TGlobalMeasure::RR);
        if (rr > 0)
            add(number(uiText("'Intervalo QTc=' 0.00 'seg.'"), value(QT) / std::sqrt(rr)));
    }
    return node;
}

} // namespace

std::optional<BeatDataNode> beatDataTree(TBeatList& beats, TBeatClassification* classification,
                                         TSignal* signal, int beatIndex)
{
    TBeat beat;
    if (beatIndex < 0 || !beats.getBeat(beatIndex, beat))
        return std::nullopt;
    beats.takeWholeRR(beat);

    const QByteArray head = QString::fromStdString(i18n::translateFormat(i18n::kDefaultDomain, "Latido  [id=%i]")).toUtf8();
    BeatDataNode root{QString::asprintf(head.constData(), beatIndex), {}};
    auto add = [&root](QString text) { root.children.push_back({std::move(text), {}}); };
    if (beat.valid) {
        const TBeatClass* c = (beat.classId > 0 && classification) ? classification->getClass(beat.classId) : nullptr;
        add(uiText("Tipo= ") + (c ? QString::fromStdString(c->label) : uiText("No clasificado")));
    } else {
        add(uiText("Falso latido"));
    }
    add(number(uiText("'RR=' 0.00 'seg.'"), beat.getGlobalValue(TGlobalMeasure::RR)));
    add(number(uiText("'RR prom.=' 0.00 'seg.'"), beat.getGlobalValue(TGlobalMeasure::MeanRR)));
    add(number(uiText("'BPM=' 0 'bpm'"), beat.getGlobalValue(TGlobalMeasure::HeartRate)));
    if (signal)
        for (int ch = 0; ch < signal->channelCount; ++ch)
            root.children.push_back(channelNode(beat, *signal, ch));
    return root;
}

} // namespace holter
