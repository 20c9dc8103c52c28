/*
 * Cuts the version and build-time strings set by the build into display text, afresh on each call;
 * a version of fewer than three dotted parts gives NoVersionInfo.
 */
#include "platform/gui/buildinfo.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include "platform/gui/qtext.h"

QString GetVersionText() {
  const QStringList parts = QStringLiteral(ZEPHALON_VERSION).split('.');
  if (parts.size() < 3) return QStringLiteral("NoVersionInfo");
  return qzt("Version") + ' ' + parts.mid(0, 3).join('.');
}

QDate GetLinkDate() {
  return QDateTime::fromString(QStringLiteral(ZEPHALON_BUILD_TIME), QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
}

QString LinkDateText() { return QLocale().toString(GetLinkDate(), QLocale::ShortFormat); }
