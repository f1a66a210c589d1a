#pragma once
// Recording files made by the tests, and the import's partners scripted: an
// acquisition that copies the source at once (or answers a given result),
// processing dialogs with queued results, prompts that record what they show.
#include "model/holterStudy.h"
#include "model/rawFileHolterDatabase.h"
#include "model/rawFileSignal.h"
#include "model/signal.h"
#include "processing/processingDialogs.h"
#include "recorders/acquireDialog.h"
#include "recorders/importFlow.h"
#include "recorders/source.h"
#include "support/fileBytes.h"
#include "support/tempDir.h"
#include "support/typeLabels.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The smallest recording header the system writes, in one line.
inline const std::string kMinimalHeader =
    "<holterFile version=\"1\" offsetToData=\"4096\"><patient><name>Ana</name><surname>Diaz</surname><age>40</age>"
    "</patient><studyDateTime>20090617143005</studyDateTime><recordingDateTime>20090617143005</recordingDateTime>"
    "<institution>X</institution><ecg><sampleFormat>signed char</sampleFormat><samplingRate>250</samplingRate>"
    "<channels>3</channels><resolution>8</resolution><gain min=\"-4\" max=\"4\"/><channelList count=\"3\">"
    "<channel id=\"0\" name=\"I\"/><channel id=\"1\" name=\"II\"/><channel id=\"2\" name=\"III\"/></channelList>"
    "</ecg><application name=\"t\"><device><device_type>usb</device_type><model>A</model><model>B</model></device>"
    "</application></holterFile>";

// Samples that show where they came from: frame i holds i, -i, 2i (wrapped).
inline std::string countingSamples(int frames, int channels)
{
    std::string s;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s += static_cast<char>(static_cast<signed char>((i * (c == 1 ? -1 : c + 1)) & 0xff));
    return s;
}

// A header NUL-padded to its 4096 bytes, then the samples.
inline void writeRecordingFile(const std::filesystem::path& path, const std::string& header, const std::string& samples)
{
    std::string bytes = header;
    bytes.resize(4096, '\0');
    writeBytes(path, bytes + samples);
}

// The legacy header's fields in file order, each padded with NUL to its length.
struct LegacyFields {
    std::string recordingDate = "05-03-2001";
    std::string recordingTime = "14:30";
    std::string patientName = "Juan Perez";
    std::string address = "Calle 1";
    std::string city = "Rosario";
    std::string phoneNumber = "555-1234";
    std::string institution = "Clinica";
    std::string hospitalID = "H-77";
    std::string gender = "M";
    std::string age = "61";
    std::string weight = "80";
    std::string doctorName = "Dr. Gomez";
};

inline std::string legacyHeaderBytes(const LegacyFields& f)
{
    const std::pair<const std::string*, size_t> fields[] = {
        {&f.recordingDate, 11}, {&f.recordingTime, 6}, {&f.patientName, 33}, {&f.address, 33},
        {&f.city, 33},          {&f.phoneNumber, 17},  {&f.institution, 25}, {&f.hospitalID, 11},
        {&f.gender, 11},        {&f.age, 11},          {&f.weight, 11},      {&f.doctorName, 33},
    };
    std::string bytes;
    for (const auto& [text, size] : fields) {
        std::string field = text->substr(0, size);
        field.resize(size, '\0');
        bytes += field;
    }
    return bytes;
}

// 235 header bytes, zeros (or `filler`) to 2700, then the samples.
inline void writeLegacyFile(const std::filesystem::path& path, const LegacyFields& f, const std::string& samples,
                            char filler = '\0')
{
    std::string bytes = legacyHeaderBytes(f);
    bytes.resize(2700, filler);
    writeBytes(path, bytes + samples);
}

// Copies the whole source into the study when run (mrOk), or answers a
// fixed result without reading.
struct ScriptedAcquire : IAcquireDialog {
    void setStudy(THolterStudy* s) override { study = s; }
    void setSource(TSource* s) override { source = s; }
    ModalResult run() override
    {
        ++runs;
        if (onRun)
            onRun();
        if (result != mrOk)
            return result;
        formatSeen = {source->getChannelCount(), source->getSamplingRate()};
        source->open();
        char buffer[8192];
        while (source->isActive()) {
            const int n = source->read(buffer, sizeof buffer);
            if (n < 0)
                return mrCancel;
            study->signal->appendInterleaved(buffer, n);
        }
        source->close();
        return mrOk;
    }

    ModalResult result = mrOk;
    int runs = 0;
    std::pair<int, int> formatSeen{0, 0};
    std::function<void()> onRun;
    THolterStudy* study = nullptr;
    TSource* source = nullptr;
};

struct ScriptedProcessing : IProcessingDialogs {
    ModalResult preProcess(THolterStudy* study, TSignal* output) override
    {
        calls.push_back("preProcess");
        if (onPreProcess)
            onPreProcess(study, output);
        return next(preResults, mrContinue);
    }
    ModalResult process(THolterStudy* study) override
    {
        calls.push_back("process");
        processedStatus = study->status;
        processedSamples = study->signal->getSampleCount();
        if (onProcess)
            onProcess(study);
        return next(processResults, mrOk);
    }

    std::deque<ModalResult> preResults;
    std::deque<ModalResult> processResults;
    std::function<void(THolterStudy*, TSignal*)> onPreProcess;
    std::function<void(THolterStudy*)> onProcess;
    std::vector<std::string> calls;
    int processedStatus = -1;
    int processedSamples = -1;

private:
    static ModalResult next(std::deque<ModalResult>& q, ModalResult fallback)
    {
        if (q.empty())
            return fallback;
        const ModalResult r = q.front();
        q.pop_front();
        return r;
    }
};

// Questions are answered from `answers` (Yes when none is left).
struct RecordedPrompts : IImportPrompts {
    void showMessage(const std::string& text) override { shown.push_back(text); }
    bool confirm(const std::string& text) override
    {
        shown.push_back(text);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<bool> answers;
    std::vector<std::string> shown;
};

inline const std::string kDateWarning =
    "Advertencia: La fecha/hora de la grabación no es válida.\nDeberá ingresarla manualmente una vez que haya "
    "importado el estudio.";
inline const std::string kNotValid = "Error al crear estudio: Los datos del estudio seleccionado no son válidos";
inline const std::string kProcessQuestion =
    "A continuación se procesará el ECG. Si lo desea puede dejar esta etapa para un momento posterior. ¿Desea "
    "procesar el ECG ahora?";
inline const std::string kNotAcquired =
    "La adquisición no fue completada. Deberá reimportar el estudio en otro momento.";
inline const std::string kPreProcessCancelled =
    "El procesamiento no fue completado. Deberá reprocesar el ECG en otro momento. ";
inline const std::string kIncompleteQuestion =
    "El procesamiento no fue completado. Puede reprocesar el ECG en otro momento, o bien continuar con el "
    "análisis incompleto.\n¿Desea proseguir el estudio con el análisis de latidos incompleto?";

// An import's partners over a database of its own in a temporary folder.
struct ImportParts {
    ScopedTypeLabels labels;
    TempDir dir;
    std::filesystem::path dbFolder = dir.path() / "HOLTER.DB";
    TRawFileHolterDatabase db{dbFolder, dir.path() / "settings.ini"};
    ScriptedAcquire acquire;
    ScriptedProcessing processing;
    RecordedPrompts prompts;
    TImportFlow flow{db, acquire, processing, prompts};
};
