#pragma once
// The beat classification of an open study, kept in memory and stored whole
// in its class file: records of id, 64-byte label, member indices, template
// sums and running sums, back to back with no header.
#include "model/beatClassification.h"
#include "model/beatClass.h"
#include "platform/stdioFile.h"

#include <climits>
#include <map>
#include <memory>
#include <set>
#include <string>

class TRawFileBeatClassification : public TBeatClassification {
public:
    static constexpr int labelField = 64;

    // mode 0 opens and reads the file, 1 creates (or empties) it; throws
    // holter::FileError "error opening file", "error creating file" or
    // "invalid open mode", or holter::ModelError of the labels.
    TRawFileBeatClassification(TSignal* signal, TBeatList* beats, const std::string& path, unsigned char mode);
    // Saves (unless discarded), but never throws: callers that can report
    // errors call save() first.
    ~TRawFileBeatClassification() override;

    // The bytes of one class record of that many beats.
    static size_t recordSize(int beats, int templateLength, int channels);
    // The size of a class file that holds only the deleted and unclassified
    // classes, empty, as an unprocessed study's close writes it.
    static int64_t emptyFileSize(int channels, int samplingRate);

    int getClassCount() override;
    TBeatClass* getClass(int id) override;
    // A number already in use gets a new, empty class in place of the old.
    TBeatClass* createClass(int id) override;
    TBeatClass* newClass() override;
    void mergeClasses(int survivorId, int mergedId) override;
    void deleteClass(int id) override;
    TBeatClass* getFirstClass() override;
    TBeatClass* getNextClass() override;
    TBeatClass* getUnclassifiedClass() override;
    TBeatClass* getDeletedBeatsClass() override;
    // Rewrites the whole file (class -1, class 0, then ascending numbers),
    // after syncing the beats file, as one edit with the beats written in
    // place since the last save; nothing when the file already holds it and
    // no beat waits to be written. On failure the old file stays and
    // holter::FileError is raised; the study's journal then stays too, and
    // the next save (or the next opening) ends the edit.
    void save() override;
    // The object goes without saving, and save() writes nothing: a study
    // whose opening failed, or whose format is in doubt, leaves its files as
    // they were.
    void discard() noexcept { discarded = true; }
    // Labels of the file read as damaged (a slash without a subtype); such a
    // class keeps its type without a subtype.
    int getDamagedLabelCount() const { return damagedLabels; }
    // A record was cut or could not be true (reading went on at the next
    // record that looks as save writes them), or a class number occurred
    // twice (the later record holds).
    bool isDamaged() const { return damaged; }
    // The classes whose record was not read whole and sound: their number
    // and label hold, their members and sums must come from the beats.
    const std::set<int>& incompleteClasses() const { return incomplete; }

private:
    void readAll();
    // False when the record is damaged; `resume` is then where the search
    // for the next record may start (-1 when nothing is left to read).
    bool readClass(int64_t fileSize, std::set<int>& read, int64_t& resume);
    // The first position from `from` where a record as save writes it
    // begins, -1 when there is none.
    int64_t findRecord(int64_t from, int64_t fileSize);
    int templateLength() const;
    // The whole file as save writes it.
    std::string contents();
    void writeClass(std::string& out, const TBeatClass& cls) const;
    int channelCount() const;

    std::string path;
    holter::StdioFile file;
    std::map<int, std::unique_ptr<TBeatClass>> classes;
    // The next class number the walk may return; a number, not an iterator,
    // so deleting a class cannot leave it dangling.
    long long cursor = LLONG_MAX;
    std::unique_ptr<TBeatClass> unclassifiedClass;
    std::unique_ptr<TBeatClass> deletedBeatsClass;
    bool discarded = false;
    int damagedLabels = 0;
    bool damaged = false;
    std::set<int> incomplete;
    int highestId = 0;
};
