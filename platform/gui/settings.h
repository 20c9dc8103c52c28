#pragma once
// The user settings: a QSettings INI file of organisation "Brenlow",
// application "Zephalon", with the value names of the program. Booleans are
// stored as 0 and 1, whole numbers as numbers, texts as texts. Readers get
// nothing for a missing value or one of the wrong form, so the caller keeps
// its design value.
#include <QSettings>
#include <QString>
#include <optional>

class SettingsStore {
 public:
  SettingsStore();
  // A store on another file (tests, the client library's own settings).
  SettingsStore(const QString& organisation, const QString& application);

  std::optional<bool> ReadBool(const QString& name) const;
  std::optional<int> ReadInt(const QString& name) const;
  // A whole number clamped to [lo, hi].
  std::optional<int> ReadIntClamped(const QString& name, int lo, int hi) const;
  std::optional<QString> ReadString(const QString& name) const;

  void WriteBool(const QString& name, bool value);
  void WriteInt(const QString& name, int value);
  void WriteString(const QString& name, const QString& value);

  // Writes pending values to the file; false when the file cannot be written.
  bool Flush();
  QString FileName() const { return settings_.fileName(); }

 private:
  QSettings settings_;
};
