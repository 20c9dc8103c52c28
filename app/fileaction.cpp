/*
 * Picks the action from the text of the path alone, without opening the file: "A.ZPJ" gives
 * Project, "a.zpj.bak" None.
 */
#include "app/fileaction.h"

FileAction ActionByEnding(const QString& path) {
  auto ends = [&path](const char* ending) { return path.endsWith(QLatin1String(ending), Qt::CaseInsensitive); };
  if (ends(".zpj")) return FileAction::Project;
  if (ends(".zpg")) return FileAction::IGBT;
  if (ends(".zpm")) return FileAction::MOSFET;
  if (ends(".zpw")) return FileAction::Diode;
  return FileAction::None;
}
