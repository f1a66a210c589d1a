#pragma once
// What the about box shows and opens.
#include <QString>
#include <QUrl>

namespace holter {

// Placeholders under the reserved ".invalid" domain until the maker's own
// addresses are configured: they reach no real mailbox or site.
inline constexpr const char* kSupportMail = "soporte@mirovanta.invalid";
inline constexpr const char* kWebSite = "https://www.mirovanta.invalid";

// The translated "versión %s (%s)" with the program and the file version.
QString aboutVersionText();
QUrl supportMailUrl();
QUrl webSiteUrl();

} // namespace holter
