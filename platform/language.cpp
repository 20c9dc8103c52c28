/*
 * Turns the environment's locale into a language code, matches that code to a folder on disk and
 * activates the catalogue found there. German takes a path of its own throughout, because the
 * source texts are German and need no file. ChooseStartLanguage only picks a code; SwitchLanguage
 * does the loading.
 */
#include "platform/language.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/translation.h"

namespace fs = std::filesystem;

namespace {

bool IsAlpha2(std::string_view s) {
  return s.size() == 2 && std::isalpha(static_cast<unsigned char>(s[0])) &&
         std::isalpha(static_cast<unsigned char>(s[1]));
}

std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

}  // namespace

std::string LanguageCodeFromLocaleName(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  const size_t cut = name.find_first_of(".@");
  // Without a codeset or modifier, cut is npos and substr keeps the whole name.
  std::string_view base = name.substr(0, cut);
  std::string_view lang = base, country;
  if (size_t us = base.find('_'); us != std::string_view::npos) {
    lang = base.substr(0, us);
    country = base.substr(us + 1);
    if (!IsAlpha2(country)) return "C";
  }
  if (!IsAlpha2(lang)) return "C";
  std::string code = Upper(lang);
  if (code == "NO") code = "NB";
  return code;
}

std::string GetUserLanguageCode() {
  if (const char* l = std::getenv("LANGUAGE"); l && *l) {
    std::string_view list(l);
    std::string_view first = list.substr(0, list.find(':'));
    // A value such as ":de" has an empty first entry and falls through to the variables below.
    if (!first.empty()) return LanguageCodeFromLocaleName(first);
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* v = std::getenv(var); v && *v) return LanguageCodeFromLocaleName(v);
  }
  return "C";
}

std::string FindLanguageFolder(const std::string& localeDir, const std::string& code) {
  std::error_code ec;
  if (code.empty()) return {};
  // The error_code overload makes a missing folder end the loop at once instead of throwing.
  for (fs::directory_iterator it(localeDir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && EqualNoCase(it->path().filename().string(), code))
      return it->path().string();
  }
  return {};
}

std::string ChooseStartLanguage(const std::string& code, const std::string& localeDir) {
  if (Upper(code) == "DE") return code;
  const std::string folder = FindLanguageFolder(localeDir, code);
  if (folder.empty()) return "en";
  std::error_code ec;
  // Only the sub-folder is tested, not default.mo, so SwitchLanguage can still return false for a
  // code accepted here.
  if (!fs::is_directory(fs::path(folder) / "LC_MESSAGES", ec)) return "en";
  return code;
}

bool SwitchLanguage(const std::string& code, const std::string& localeDir) {
  if (Upper(code) == "DE") {
    SetActiveCatalogue(nullptr);
    return true;
  }
  const std::string folder = FindLanguageFolder(localeDir, code);
  auto cat = std::make_shared<MoCatalogue>();
  // The folder test comes first, since an empty folder would make the path relative to the working
  // directory.
  if (folder.empty() || !cat->Load((fs::path(folder) / "LC_MESSAGES" / "default.mo").string())) {
    SetActiveCatalogue(nullptr);
    return false;
  }
  SetActiveCatalogue(cat);
  return true;
}
