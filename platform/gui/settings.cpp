/*
 * Reads and writes typed user settings in an INI file through QSettings. The readers go through
 * the text of a value and return nothing when it is missing or cannot be converted, while the
 * writers only change the QSettings object. Flush brings those changes to the file and reports the
 * result.
 */
#include "platform/gui/settings.h"

#include <algorithm>
#include <cstdint>

#include "platform/format.h"

SettingsStore::SettingsStore() : SettingsStore(QStringLiteral("Brenlow"), QStringLiteral("Zephalon")) {}

SettingsStore::SettingsStore(const QString& organisation, const QString& application)
    : settings_(QSettings::IniFormat, QSettings::UserScope, organisation, application) {}

std::optional<int> SettingsStore::ReadInt(const QString& name) const {
  if (!settings_.contains(name)) return std::nullopt;
  const QVariant v = settings_.value(name);
  const auto n = ParseInt(v.toString().toStdString());
  // ParseInt can return more than an int holds; 3000000000 counts as unusable here instead of
  // being cut down by the cast.
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
  return static_cast<int>(*n);
}

// With 0 to 100, a stored 500 gives 100. A missing value stays missing and does not become `lo`,
// and a number outside the int range is not clamped either.
std::optional<int> SettingsStore::ReadIntClamped(const QString& name, int lo, int hi) const {
  auto v = ReadInt(name);
  if (v) *v = std::clamp(*v, lo, hi);
  return v;
}

// Besides the 0 and 1 that WriteBool stores, the words true and false are accepted in any case,
// and any other non-zero number counts as true.
std::optional<bool> SettingsStore::ReadBool(const QString& name) const {
  if (!settings_.contains(name)) return std::nullopt;
  const QString s = settings_.value(name).toString().trimmed();
  if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
  if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
  const auto n = ParseInt(s.toStdString());
  if (!n) return std::nullopt;
  return *n != 0;
}

std::optional<QString> SettingsStore::ReadString(const QString& name) const {
  if (!settings_.contains(name)) return std::nullopt;
  return settings_.value(name).toString();
}

void SettingsStore::WriteBool(const QString& name, bool value) { settings_.setValue(name, value ? 1 : 0); }
void SettingsStore::WriteInt(const QString& name, int value) { settings_.setValue(name, value); }
void SettingsStore::WriteString(const QString& name, const QString& value) { settings_.setValue(name, value); }

// sync also takes in changes that other processes have made to the file.
bool SettingsStore::Flush() {
  settings_.sync();
  return settings_.status() == QSettings::NoError;
}
