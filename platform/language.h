#pragma once
// The user's language and the choice of the translation catalogue.
#include <string>
#include <string_view>

// Language code of a POSIX locale name such as "de_DE.UTF-8", "pt_BR", "no_NO",
// "de" or "C": the two-letter language in capitals ("no" becomes "NB"), or "C"
// when the name carries no two-letter language, or a country that is not two
// letters. A name without a country (as LANGUAGE lists them) is accepted.
std::string LanguageCodeFromLocaleName(std::string_view name);

// The user's language code from the environment: the first entry of LANGUAGE,
// else LC_ALL, LC_MESSAGES, LANG (the first that is set and not empty).
std::string GetUserLanguageCode();

// The sub-folder of `localeDir` whose name equals `code` without regard to
// case; empty when there is none.
std::string FindLanguageFolder(const std::string& localeDir, const std::string& code);

// The language to start with: `code` when it is German ("DE" in any case) or
// when `localeDir` holds a folder of that name (any case) with an
// "LC_MESSAGES" sub-folder; otherwise "en".
std::string ChooseStartLanguage(const std::string& code, const std::string& localeDir);

// Makes `code` the active language: German (no catalogue) for "de" in any case,
// otherwise the catalogue <localeDir>/<code>/LC_MESSAGES/default.mo, the folder
// matched without regard to case. Returns false (and switches to German) when
// the catalogue cannot be read.
bool SwitchLanguage(const std::string& code, const std::string& localeDir);
