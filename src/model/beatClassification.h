#pragma once
// The beat classes of a study (ordinary classes by number, plus the special
// classes 0, not classified, and -1, deleted beats) and the vocabulary of
// class labels: five program-wide basic type labels and, per classification,
// the labels made of a basic label, "/" and a subtype name.
//
// Basic types (TBeatType): N, V, F, S, U, stored in files as the tokens "%N",
// "%V", "%F", "%S", "%U" and shown through the "TypeLabels" catalogs.
#include <deque>
#include <string>

// The basic beat types by their codes: what a class's typeCode holds and the
// file tokens and labels stand for, in this order. Code that means a type
// names it here, never by its number; a call that takes one type takes a
// TBeatType, which no plain number converts to.
enum TBeatType : int {
    typeN = 0, // normal
    typeV = 1, // ventricular
    typeF = 2, // fusion
    typeS = 3, // supraventricular
    typeU = 4, // unknown
};

class TBeatClass;
class TBeatList;
class TSignal;

class TBeatClassification {
public:
    static constexpr int typeCount = typeU + 1;
    // Token, "/" and subtype fit the 63 bytes of the class file's label.
    static constexpr int maxSubtypeLength = 60;

    // Copies the five basic labels; throws holter::ModelError when one was
    // never set.
    TBeatClassification(TSignal* signal, TBeatList* beats);
    virtual ~TBeatClassification() = default;
    TBeatClassification(const TBeatClassification&) = delete;
    TBeatClassification& operator=(const TBeatClassification&) = delete;

    // Ordinary classes (ids >= 1); 0 and -1 only through the two getters.
    virtual int getClassCount() = 0;
    virtual TBeatClass* getClass(int id) = 0;
    virtual TBeatClass* createClass(int id) = 0;
    virtual TBeatClass* newClass() = 0;
    virtual void mergeClasses(int survivorId, int mergedId) = 0;
    virtual void deleteClass(int id) = 0;
    // The class walk, in ascending class number.
    virtual TBeatClass* getFirstClass() = 0;
    virtual TBeatClass* getNextClass() = 0;
    virtual TBeatClass* getUnclassifiedClass() = 0;
    virtual TBeatClass* getDeletedBeatsClass() = 0;
    virtual void save() = 0;

    // The program-wide basic labels, set at start-up with the interface
    // language. Errors are holter::ModelError with the texts callers show.
    static void setBasicTypeLabel(int code, const char* label);
    // Null for a code outside 0..4; throws when the label was never set.
    static const char* getBasicTypeLabel(int code);
    // Forgets every basic label, before a whole set is put back.
    static void clearBasicTypeLabels();

    // Type code of the label's part before its first "/", or -1.
    static int getBasicTypeCode(const char* label);
    // Throws the labelClass errors for a label no class may be given, so
    // callers can check before they move any beat.
    void checkLabel(const char* label) const;
    // Gives an ordinary class the type and subtype of a label of the list;
    // classes 0, -1 and unknown numbers are left alone.
    void labelClass(int id, const char* label);
    void addSubtypeLabel(int code, const char* name);
    // Entry of the label list (0..4 the basic labels), or null.
    const char* getSubtypeLabel(int position) const;
    // Ordinary classes with the label (all for ""), and their beats.
    int countClasses(const char* label);
    int countBeats(const char* label);

    // Read by the analyzer (the beats it walks) and the displays.
    TSignal* signal;  // not owned
    TBeatList* beats; // not owned

protected:
    // A deque, so texts handed out by getSubtypeLabel stay valid as it grows.
    std::deque<std::string> classLabels;
};

// The display text of a basic type in the interface language; the token when
// there is no translation, "" for a code outside 0..4.
std::string translatedTypeLabel(int code);
// The file token of a basic type ("%N" .. "%U"), "" for other codes.
const char* typeToken(int code);
