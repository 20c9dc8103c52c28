/*
 * Turns the engine's version text and link time into display strings; a time of zero or less gives
 * empty text.
 */
#include "app/buildinfo.h"

#include <QDateTime>
#include <QLocale>

#include "engine/helpers.h"

QString VersionText() { return QString::fromStdString(GetVersionText()); }

QString LinkDateText() {
  const int64_t seconds = GetLinkDate();
  if (seconds <= 0) return {};
  return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds).date(), QLocale::ShortFormat);
}
