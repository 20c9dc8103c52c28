/*
 * Loads SVG icons from the compiled-in resources, as scalable icons or as pixmaps of a given size.
 * ImageListIcon translates image-list numbers into icon names and, for selected devices, goes
 * through a tinted and cached variant. The two loaders register the resources before they build a
 * path.
 */
#include "platform/gui/images.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this stays a static function at file
// level.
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
  // A new pixmap has undefined content; clearing it keeps the parts the SVG does not cover
  // transparent.
  pm.fill(Qt::transparent);
  QSvgRenderer svg(IconPath(name));
  QPainter p(&pm);
  svg.render(&p);
  return pm;
}

// A device icon marked as selected: tinted red with a red frame.
static QIcon SelectedIcon(const char* name) {
  // Keyed by icon name and kept until the program ends, so the tinting is done once per name.
  static QHash<QString, QIcon> cache;
  const QString key = QLatin1String(name);
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QPixmap pm = ZPixmap(name, QSize(32, 32));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // SourceAtop colours only where the icon already has pixels, leaving the background clear. The
  // frame needs the normal mode again, or it would vanish over transparent areas.
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  p.fillRect(pm.rect(), QColor(230, 40, 30, 70));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(QPen(QColor(210, 20, 20), 2.5));
  p.setBrush(Qt::NoBrush);
  // A 2.5 wide pen reaches 1.25 beyond the rectangle, so the frame spans 0.25 to 31.75 and fits
  // the 32 pixels.
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);
  p.end();
  return *cache.insert(key, QIcon(pm));
}

// Selected variants use the same picture names as the plain devices and differ only in the tint.
QIcon ImageListIcon(int index) {
  switch (index) {
    case img::IGBT: return ZIcon("device_igbt");
    case img::MOSFET: return ZIcon("device_mosfet");
    case img::Diode: return ZIcon("device_diode");
    case img::Resistor: return ZIcon("device_resistor");
    case img::IGBTSelected: return SelectedIcon("device_igbt");
    case img::MOSFETSelected: return SelectedIcon("device_mosfet");
    case img::DiodeSelected: return SelectedIcon("device_diode");
    case img::ResistorSelected: return SelectedIcon("device_resistor");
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
