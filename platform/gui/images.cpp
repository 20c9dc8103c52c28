#include "platform/gui/images.h"

#include <QPainter>
#include <QSvgRenderer>

static void InitIcons() {
  static bool done = false;
  if (!done) {
    Q_INIT_RESOURCE(icons);
    done = true;
  }
}

static QString IconPath(const char* name) {
  return QStringLiteral(":/zephalon/icons/%1.svg").arg(QLatin1String(name));
}

QIcon ZIcon(const char* name) {
  InitIcons();
  return QIcon(IconPath(name));
}

QPixmap ZPixmap(const char* name, const QSize& size) {
  InitIcons();
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QSvgRenderer svg(IconPath(name));
  QPainter p(&pm);
  svg.render(&p);
  return pm;
}

QIcon ImageListIcon(int index) {
  switch (index) {
    case img::Folder: return ZIcon("folder");
    case img::ReportCritical: return ZIcon("report_critical");
    case img::ReportUnknown: return ZIcon("report_unknown");
    case img::ReportError: return ZIcon("report_error");
    case img::ReportWarning: return ZIcon("report_warning");
    case img::ProjectFile: return ZIcon("projectfile");
    case img::IGBTFile: return ZIcon("igbtfile");
    case img::DiodeFile: return ZIcon("diodefile");
    default: return {};
  }
}
