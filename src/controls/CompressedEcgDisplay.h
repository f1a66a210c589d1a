#pragma once
// A full-disclosure page of ECG: lineCount lines of lineLength seconds one
// under the other, each with a trace per visible channel, beats coloured by
// their class type, one selectable beat and a vertical scroll bar by lines.
#include "controls/compressedEcgPage.h"
#include "controls/scrollingControl.h"
#include "platform/draw/beatColors.h"

#include <QImage>

#include <string>

class TBeat;
class TBeatClassification;
class TBeatList;
class TSignal;

class TCompressedEcgDisplay : public holter::TScrollingControl {
    Q_OBJECT
public:
    explicit TCompressedEcgDisplay(QWidget* parent = nullptr);

    void setSignal(TSignal* s);
    void setBeatList(TBeatList* list);
    void setBeatClassification(TBeatClassification* classification);
    void setStartTime(double t);
    // Ignored below 10 s.
    void setLineLength(double t);
    // Ignored below 1.
    void setLineCount(int n);
    bool getVisibleChannel(int i) const { return visibleChannels[i]; }
    void setVisibleChannel(int i, bool on);
    int getVisibleChannelCount() const;
    double getChannelHeight(int i) const { return channelHeights[i]; }
    // Does not redraw: the owner sets every channel, then calls updateGraphic.
    void setChannelHeight(int i, double f) { channelHeights[i] = f; }
    void setSignalStart(double dateTime);
    void setColorCode(const std::string& label, int c);

    void changed() override;
    void updateScroll();
    void updateGraphic();
    void draw();
    holter::TPageRect section2graphic(const TBeat& beat) const;
    holter::TPageGeometry pageGeometry() const;

    // Read directly by the owner.
    TSignal* signal = nullptr;
    TBeatList* beatList = nullptr;
    TBeatClassification* beatClassification = nullptr;
    int selectedBeatId = -1;
    double startTime = 0.0;
    double lineLength = 10.0;
    int lineCount = 10;
    bool visibleChannels[4] = {true, true, true, true};
    double channelHeights[4] = {2.0, 2.0, 2.0, 2.0};
    QImage graphic;
    unsigned char selectionMode = 0;
    double signalStart = 0.0;
    holter::ColorCodeMap colorCodes;
    // The page's samples, kept while the page stays the same.
    holter::TPageTraces traces;

signals:
    void OnSelectBeat(QObject* sender);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollOnChange(int position) override;
    void wheelStep(bool forward, bool shift) override;
    bool wheelActive() const override { return signal != nullptr; }

private:
    void selectionChanged();
    void clearGraphic();
    void drawSelection();
    void drawSignal();
    void drawTimeLabels();
    double duration() const;
    int lineHeight() const { return lineCount > 0 ? graphic.height() / lineCount : 0; }
    bool selecting() const { return selectionMode == 1 && beatList; }
    void selectBeat(const TBeat& beat);
    // Steps to the next (forward) or previous usable beat from the selection.
    void stepBeat(bool forward);
    void stepLine(bool down);
};
