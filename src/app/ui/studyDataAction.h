#pragma once
// "Datos del estudio" on an open study: the study's data into the dialog in
// edit mode and, confirmed, back into the study, which is then saved.
class TFormStudyData;
class THolterDatabase;
class THolterStudy;

namespace holter {

// Nothing without a study. Returns whether the study was changed and saved.
bool editStudyData(THolterDatabase& database, THolterStudy* study, TFormStudyData& dialog);

} // namespace holter
