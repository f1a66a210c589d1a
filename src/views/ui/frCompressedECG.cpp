#include "views/ui/frCompressedECG.h"

#include "controls/CompressedEcgDisplay.h"
#include "model/holterStudy.h"
#include "model/rawFileSignal.h"
#include "model/signal.h"
#include "platform/i18n.h"
#include "platform/localeText.h"
#include "platform/numtext.h"
#include "platform/recordingStart.h"
#include "platform/uiText.h"
#include "views/beatColorCodes.h"
#include "views/ui/frameParts.h"
#include "views/ui/frameToolBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using holter::uiText;

QComboBox* addCombo(QWidget* bar, QHBoxLayout* row, const char* caption, const char* name, QStringList items,
                    bool editable)
{
    row->addSpacing(8);
    row->addWidget(new QLabel(uiText(caption), bar));
    auto* combo = new QComboBox(bar);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(editable);
    for (const QString& item : items)
        combo->addItem(holter::localDecimalText(item));
    row->addWidget(combo);
    return combo;
}

// The list shows the value the page has, without giving it back.
void showCurrent(QComboBox* combo, double value)
{
    const QSignalBlocker quiet(combo);
    for (int i = 0; i < combo->count(); ++i)
        if (holter::numtext::leadingDouble(holter::plainDecimalText(combo->itemText(i)).toStdString()) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(holter::localDecimalText(QString::number(value, 'f', 1)));
}
} // namespace

TFrameCompressedECG::TFrameCompressedECG(QWidget* owner, holter::BeatColors beatColors)
    : TStudyFrame(owner), beatColors(std::move(beatColors))
{
    display = new TCompressedEcgDisplay(this);
    display->setObjectName(QStringLiteral("ecgDisplay"));
    QHBoxLayout* row = holter::createControlBar(this, display);
    QWidget* bar = row->parentWidget();

    channels = new holter::TChannelToggles(
        this, row, [this](int i) { return display->getVisibleChannel(i); },
        [this](int i, bool on) { display->setVisibleChannel(i, on); });
    jumpToTime = new holter::TJumpToTime(this, row,
                                         {[this] { return display->startTime; },
                                          [this] { return display->signal ? display->signal->getDuration() : 0.0; },
                                          [this] { return display->signalStart; },
                                          [this](double t) { display->setStartTime(t); }});
    using holter::i18n::textId;
    cbLines = addCombo(bar, row, textId("Líneas"), "cbLines", {"5", "6", "8", "10"}, false);
    cbSecsLine = addCombo(bar, row, textId("Segs/línea"), "cbSecsLine", {"10", "15", "20", "30"}, false);
    cbHeightFactor = addCombo(bar, row, textId("Factor de amplitud"), "cbHeightFactor",
                              {"0.5", "1.0", "1.5", "2.0", "2.5"}, true);
    row->addStretch();
    showCurrent(cbLines, display->lineCount);
    showCurrent(cbSecsLine, display->lineLength);
    showCurrent(cbHeightFactor, display->getChannelHeight(0));

    connect(cbLines, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            display->setLineCount(cbLines->itemText(i).toInt());
    });
    connect(cbSecsLine, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            display->setLineLength(cbSecsLine->itemText(i).toInt());
    });
    // Typing and picking both change the text.
    connect(cbHeightFactor, &QComboBox::currentTextChanged, this, &TFrameCompressedECG::heightFactorChanged);
    connect(display, &TCompressedEcgDisplay::OnSelectBeat, this, [this] {
        emit selectBeat(display->selectedBeatId);
    });
    channels->update();
}

TFrameCompressedECG::~TFrameCompressedECG() = default;

void TFrameCompressedECG::setStudy(THolterStudy* study)
{
    followStudy(*study, [this] { display->updateGraphic(); }, {});
    display->setSignal(study->signal);
    display->setBeatList(study->beats);
    display->setBeatClassification(study->classification);
    display->selectionMode = 1;
    display->setSignalStart(holter::recordingStartDateTime(study->recordingDateTime));
    for (const auto& [label, colour] : beatColors)
        display->setColorCode(label, colour);
    channels->setChannelCount(study->signal ? study->signal->channelCount : 3);
}

// The page keeps no pointer into a closed study: the window frees it
// before it hides.
void TFrameCompressedECG::studyClosing()
{
    display->setBeatList(nullptr);
    display->setBeatClassification(nullptr);
    display->setSignal(nullptr);
}

void TFrameCompressedECG::heightFactorChanged(const QString& text)
{
    const double factor = holter::numtext::leadingDouble(holter::plainDecimalText(text).toStdString());
    if (!(factor > 0 && factor < 10) || !display->signal)
        return;
    for (int i = 0; i < display->signal->channelCount; ++i)
        display->setChannelHeight(i, factor);
    display->updateGraphic();
}
