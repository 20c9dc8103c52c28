/*
 * Checks the way from the user's environment to translated texts: locale names become two-letter
 * codes, the environment variables are ranked, a start language is chosen from the folders
 * present, and its catalogue is loaded. The fixture builds a small locale tree for each test, with
 * one complete language and one that lacks its inner folder. Environment and active catalogue are
 * process-wide, so each environment case sets its variables anew and the fixture drops the
 * catalogue at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/language.h"
#include "platform/translation.h"

namespace fs = std::filesystem;

TEST(LanguageCode, FromLocaleNames) {
  struct Case {
    const char* name;
    const char* code;
  } cases[] = {
      {"de_DE.UTF-8", "DE"}, {"en_GB", "EN"},         {"fr_FR@euro", "FR"}, {"pt_BR.utf8", "PT"},
      {"no_NO", "NB"},       {"nb_NO.UTF-8", "NB"},   {"de", "DE"},         {"C", "C"},
      {"C.UTF-8", "C"},      {"POSIX", "C"},          {"es_419", "C"},      {"", "C"},
      {"deu_DE", "C"},       {"de_DEU.UTF-8", "C"},
  };
  // Encoding and modifier are cut off, and "no" is turned into "NB". Language and region must have
  // two letters each: "deu_DE" and "es_419" both fall to "C".
  for (const auto& c : cases) EXPECT_EQ(LanguageCodeFromLocaleName(c.name), c.code) << c.name;
}

TEST(LanguageCode, EnvironmentOrder) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* code;
  } cases[] = {
      {"fr:de", "de_DE.UTF-8", "en_US", "FR"},
      {"", "de_AT.UTF-8", "en_US", "DE"},
      {nullptr, nullptr, "pl_PL", "PL"},
      {nullptr, nullptr, nullptr, "C"},
  };
  for (const auto& c : cases) {
    // Null removes the variable, which is a different case from setting it to an empty text.
    auto set = [](const char* var, const char* v) { v ? setenv(var, v, 1) : unsetenv(var); };
    set("LANGUAGE", c.language);
    set("LC_ALL", c.lcAll);
    // Removed so that a value from the calling shell cannot decide a case.
    unsetenv("LC_MESSAGES");
    set("LANG", c.lang);
    EXPECT_EQ(GetUserLanguageCode(), c.code) << (c.language ? c.language : "-");
  }
}

class LocaleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps parallel runs apart.
    dir_ = fs::temp_directory_path() / ("zephalon-locale-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "En" / "LC_MESSAGES");
    fs::create_directories(dir_ / "fr");  // no LC_MESSAGES
    fs::copy_file(fs::path(ZEPHALON_BIN_DIR) / "locale" / "en" / "LC_MESSAGES" / "default.mo",
                  dir_ / "En" / "LC_MESSAGES" / "default.mo");
  }
  void TearDown() override {
    SetActiveCatalogue(nullptr);
    fs::remove_all(dir_);
  }
  std::string dir() const { return dir_.string(); }
  fs::path dir_;
};

TEST_F(LocaleFolder, StartLanguageRule) {
  struct Case {
    const char* code;
    const char* chosen;
  } cases[] = {
      {"DE", "DE"},  // German needs no folder
      {"de", "de"},
      {"EN", "EN"},  // folder "En" matches without regard to case
      {"FR", "en"},  // folder without LC_MESSAGES
      {"IT", "en"},  // no folder
      {"C", "en"},
  };
  // The code comes back in the case it was given, "de" as "de", not in that of the folder.
  for (const auto& c : cases) EXPECT_EQ(ChooseStartLanguage(c.code, dir()), c.chosen) << c.code;
  EXPECT_EQ(ChooseStartLanguage("EN", dir() + "/missing"), "en");
}

TEST_F(LocaleFolder, SwitchLoadsCatalogueAndBack) {
  ASSERT_TRUE(SwitchLanguage("EN", dir()));
  EXPECT_EQ(zt("Fehlerreport"), "Error report");
  // A text without an entry is returned unchanged.
  EXPECT_EQ(zt("kein Eintrag vorhanden"), "kein Eintrag vorhanden");
  ASSERT_TRUE(SwitchLanguage("de", dir()));
  EXPECT_EQ(zt("Fehlerreport"), "Fehlerreport");
  // A language whose catalogue is missing falls back to the German texts.
  EXPECT_FALSE(SwitchLanguage("fr", dir()));
  EXPECT_EQ(zt("Fehlerreport"), "Fehlerreport");
}
