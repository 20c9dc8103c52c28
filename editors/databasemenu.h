#pragma once
// The database menu of the device editors: the device files of the editor's
// own kind below its database folder, a sub-menu per folder that holds such
// files somewhere below it.
#include <QString>
#include <functional>
#include <vector>

class QIcon;
class QMenu;

struct DatabaseMenuEntry {
  QString caption;  // file or folder name
  QString path;     // full path
  bool isFolder = false;
  std::vector<DatabaseMenuEntry> children;  // folders only
};

// The entries below `folder`: files whose name ends in "." + `extension`
// (without regard to case), folders holding such files somewhere below them;
// folders first, then by name. Hidden entries are skipped, links to folders
// are not followed and folders are never listed as files; the depth and the
// number of entries are bounded. A missing folder gives no entries.
std::vector<DatabaseMenuEntry> ListDatabaseFolder(const QString& folder, const QString& extension);

// Empties `menu` (sub-menus included) and fills it with `entries`; a file
// item runs `open` with its path as a command.
void FillDatabaseMenu(QMenu* menu, const std::vector<DatabaseMenuEntry>& entries, const QIcon& fileIcon,
                      const std::function<void(const QString&)>& open);
