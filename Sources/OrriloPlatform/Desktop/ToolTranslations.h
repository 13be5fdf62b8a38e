#pragma once

#include <QString>
#include <functional>

// Words of another program in the user's language, looked up in that program's own installed
// translations (gettext catalogs, e.g. /usr/share/locale/de/LC_MESSAGES/gnome-shell.mo) the way
// the program itself looks them up. A text without a translation comes back as it is. Safe on any
// thread.
namespace ToolTranslations {

// The lookup other platform classes take, so tests can give other languages.
using Translator = std::function<QString(const char* domain, const char* message)>;

QString translate(const char* domain, const char* message);
Translator system();

} // namespace ToolTranslations
