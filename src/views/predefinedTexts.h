#pragma once
// The conclusion's predefined texts as the settings keep them: a count and
// one value per index, in group "FrameConclusion".
#include <QString>
#include <QStringList>

namespace holter {

class Settings;

// Every non-empty text of indices 0..count-1, in order.
QStringList loadPredefinedTexts(const Settings& settings);
// Writes the count and each text; values beyond the count stay as they are.
void savePredefinedTexts(Settings& settings, const QStringList& texts);
// Whether a line of the conclusion is worth a predefined text: something is
// left once blanks and control characters are trimmed from both ends.
bool isWorthAPredefinedText(const QString& line);

} // namespace holter
