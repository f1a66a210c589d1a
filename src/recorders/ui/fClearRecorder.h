#pragma once
// Asks whether to erase the recorder and, on Sí, erases it over the link
// configured at that moment. Results: 6 after Sí whatever the outcome, 7
// after No, Esc or the close box. The erase blocks the dialog while it runs.
#include "platform/parport/parallelPort.h"
#include "platform/ui/holterDialog.h"
#include "recorders/recorderDevices.h"

#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class THolterDatabase;

class TFormClearRecorder : public THolterDialog {
    Q_OBJECT
public:
    static constexpr int kEraseMarks = 60;
    static constexpr int kEraseMark = 0xAA;
    static constexpr int64_t kWaitLimitMs = 30000;
    // A recorder that keeps sending anything but its marks gives up here.
    static constexpr int64_t kEraseLimitMs = 5 * 60 * 1000;

    // The database is not owned; null when the workstation could not make
    // one, and showing the dialog then throws DialogError.
    explicit TFormClearRecorder(THolterDatabase* database, QWidget* parent = nullptr);

    // Names the configured link first; says so when none is configured.
    int exec() override;
    // Esc and the close box answer No: Yes destroys the recording.
    void reject() override;

    QLabel* Label1;
    QLabel* labelDevice;
    QPushButton* btYes;
    QPushButton* btNo;

private:
    void FormShow();
    void btYesClick();
    void btNoClick();

    bool eraseUSBRecorder(const RecorderDeviceSettings& devices);
    bool eraseMemoryCardRecorder();
    bool eraseLPTRecorder(const std::string& portName, const RecorderDeviceSettings& devices);
    // The handshaked byte 0..255, -1 when the recorder kept silent too long.
    int readLPTByte();

    std::unique_ptr<holter::parport::IParallelPort> port;
    int baseAddress = 0;
    int dataPort = 0;
    int statusPort = 0;
    int controlPort = 0;
    THolterDatabase* database;
};
