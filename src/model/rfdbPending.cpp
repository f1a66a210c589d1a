// Study creation, opening, saving and scratch ECG files are not in
// this build yet; until they are, these operations refuse.
#include "model/rawFileHolterDatabase.h"

#include "platform/errors.h"

namespace {
// The [[noreturn]] attribute lets every operation below end on this call with no return statement,
// even where it promises a pointer, id or flag. The ModelError message joins the class name, the
// operation and " : not available", so notAvailable("openStudy") gives
// "TRawFileHolterDatabase::openStudy : not available".
[[noreturn]] void notAvailable(const char* operation)
{
    throw holter::ModelError(std::string("TRawFileHolterDatabase::") + operation + " : not available");
}
} // namespace

// Each operation from here to the end of the file throws through notAvailable before it reads its
// arguments, so a caller gets an exception and never a study, file number, signal or flag.
THolterStudy* TRawFileHolterDatabase::createStudy(StudyData&) { notAvailable("createStudy"); }
THolterStudy* TRawFileHolterDatabase::openStudy(int) { notAvailable("openStudy"); }
void TRawFileHolterDatabase::saveStudy(THolterStudy*) { notAvailable("saveStudy"); }
void TRawFileHolterDatabase::closeStudy(THolterStudy*) { notAvailable("closeStudy"); }
void TRawFileHolterDatabase::deleteStudy(int) { notAvailable("deleteStudy"); }
bool TRawFileHolterDatabase::isStudyOpen(int) { notAvailable("isStudyOpen"); }
int TRawFileHolterDatabase::createEcgFile(THolterStudy*) { notAvailable("createEcgFile"); }
TRawFileSignal<signed char>* TRawFileHolterDatabase::openEcgFile(int) { notAvailable("openEcgFile"); }
void TRawFileHolterDatabase::closeEcgFile(TRawFileSignal<signed char>*) { notAvailable("closeEcgFile"); }
void TRawFileHolterDatabase::deleteEcgFile(int) { notAvailable("deleteEcgFile"); }
void TRawFileHolterDatabase::moveEcgFile(int, int) { notAvailable("moveEcgFile"); }
