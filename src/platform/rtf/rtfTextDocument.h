#pragma once
// Between the RTF document model and a QTextDocument, for the conclusion
// editor.
#include "platform/rtf/rtfDocument.h"

class QTextDocument;

namespace holter::rtf {

// Replaces the contents of `target`. Runs without a font name keep the
// document's default font.
void toTextDocument(const RtfDocument& source, QTextDocument& target);

// Sizes are rounded to half points; a run's font is its family.
RtfDocument fromTextDocument(const QTextDocument& source);

} // namespace holter::rtf
