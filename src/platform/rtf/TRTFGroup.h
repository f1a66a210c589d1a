#pragma once

namespace holter::rtf {

// What the group being read holds. Text counts only in RTF_GROUP;
// SKIPPED_GROUP is a destination whose text is not the document's
// (stylesheet, information, pictures, \* destinations, ...).
enum class TRTFGroup { RTF_GROUP, FONTTBL_GROUP, COLORTBL_GROUP, SKIPPED_GROUP };

} // namespace holter::rtf
