#include "app/fileaction.h"

FileAction ActionByEnding(const QString& path) {
  const QString end = path.right(3);
  if (end == QLatin1String("zpj")) return FileAction::Project;
  if (end == QLatin1String("zpg")) return FileAction::IGBT;
  if (end == QLatin1String("zpm")) return FileAction::MOSFET;
  if (end == QLatin1String("zpw")) return FileAction::Diode;
  return FileAction::None;
}

FileAction ActionByContainedEnding(const QString& path) {
  if (path.contains(QLatin1String(".zpj"))) return FileAction::Project;
  if (path.contains(QLatin1String(".zpg"))) return FileAction::IGBT;
  if (path.contains(QLatin1String(".zpm"))) return FileAction::MOSFET;
  if (path.contains(QLatin1String(".zpw"))) return FileAction::Diode;
  return FileAction::None;
}
