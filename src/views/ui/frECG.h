#pragma once
// The ECG strip of the study window: the recording with its beats, where
// single beats are corrected, events marked, channels hidden, the scale set
// and the display-filtered signal switched on.
#include "processing/ecgFilter.h"
#include "views/beatColorCodes.h"
#include "views/ui/studyFrame.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class TFrameECG;
class TLinearEcgDisplay;

namespace holter {
class TChannelToggles;
class TJumpToTime;
} // namespace holter

class TFrameECG : public TStudyFrame {
    Q_OBJECT
public:
    // The filtered strip and the beats are drawn with the given settings.
    TFrameECG(QWidget* owner, const TECGFilterSettings& filterSettings, holter::BeatColors beatColors);
    ~TFrameECG() override;

    void setStudy(THolterStudy* study) override;
    // Its clock times are read as the study is set.
    void recordingStartChanged(THolterStudy& study) override { setStudy(&study); }
    void showBeat(int beatIndex) override;
    void studyClosing() override;
    TLinearEcgDisplay* ecgDisplay() override { return display; }
    bool ecgFiltered() const override;

    // The beat pop-up as a right click builds it (submenus filled now, the
    // label's position in each item's data).
    void fillPopupMenu();
    void deleteBeat();
    void undeleteBeat();
    void reclassifyClass(int labelIndex);
    void reclassifyBeat(int labelIndex);
    void saveEvent();

    THolterStudy* study = nullptr;
    TLinearEcgDisplay* display;
    QLineEdit* edScale;
    QCheckBox* checkAnnotations;
    QCheckBox* checkFilteredECG;
    QPushButton* btSaveEvent;
    holter::TChannelToggles* channels;
    holter::TJumpToTime* jumpToTime;
    QMenu* popupMenu;
    QMenu* miReclassifyClass;
    QMenu* miReclassifyBeat;
    QAction* miDelete;
    QAction* miUndelete;

private:
    void scaleChanged();
    void filteredChanged();
    void displaySelectedBeat(bool doubleClick);

    const TECGFilterSettings filterSettings;
    const holter::BeatColors beatColors;
    std::unique_ptr<TECGFilter> filter;
};
