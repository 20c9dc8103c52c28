/*
 * Keeps the device-ID list as one string in the user's settings, stored with CR LF line ends
 * whether the caller passes LF or CR LF.
 */
#include "settings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

namespace {
const char* const kValue = "DeviceIDs";
}

std::string ReadDeviceIds() {
  QSettings settings(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib"));
  const QVariant v = settings.value(kValue);
  if (v.typeId() != QMetaType::QString) return {};
  return v.toString().toStdString();
}

void WriteDeviceIds(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Going to LF first keeps an existing CR LF from becoming CR CR LF.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  QSettings settings(QStringLiteral("Haldra"), QStringLiteral("ZephalonLib"));
  settings.setValue(kValue, s);
  settings.sync();
}
