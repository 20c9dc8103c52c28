/*
 * Scans a folder tree into nested entries and turns such entries into nested menus. The two halves
 * meet only in the entry vector, so the scan touches no widgets and the filling reads no folders.
 * One entry budget is shared by the whole recursive scan, while the depth counts along a branch.
 */
#include "editors/databasemenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include "platform/gui/command.h"
#include "platform/gui/images.h"

namespace {

constexpr int kMaxDepth = 12;
constexpr int kMaxEntries = 2000;

bool List(const QString& folder, const QString& suffix, int depth, int& budget,
          std::vector<DatabaseMenuEntry>& out) {
  const QFileInfoList infos = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                                         QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
  bool any = false;
  for (const QFileInfo& e : infos) {
    // Counts files of other kinds too. As the budget is passed by reference, using it up ends the
    // scan at every level; what was found until then is kept.
    if (--budget < 0) break;
    if (e.isDir()) {
      if (e.isSymLink() || depth >= kMaxDepth) continue;
      DatabaseMenuEntry folderEntry{e.fileName(), e.filePath(), true, {}};
      if (List(e.filePath(), suffix, depth + 1, budget, folderEntry.children)) {
        out.push_back(std::move(folderEntry));
        any = true;
      }
    } else if (e.isFile() && e.fileName().endsWith(suffix, Qt::CaseInsensitive)) {
      out.push_back({e.fileName(), e.filePath(), false, {}});
      any = true;
    }
  }
  return any;
}

void Fill(QMenu* menu, const std::vector<DatabaseMenuEntry>& entries, const QIcon& fileIcon,
          const std::function<void(const QString&)>& open) {
  for (const DatabaseMenuEntry& e : entries) {
    if (e.isFolder) {
      QMenu* sub = menu->addMenu(ImageListIcon(img::Folder), e.caption);
      Fill(sub, e.children, fileIcon, open);
    } else {
      QAction* a = menu->addAction(fileIcon, e.caption);
      // The handler needs its own copy, since the entries may be gone when the item is clicked.
      const QString path = e.path;
      QObject::connect(a, &QAction::triggered, menu, Command([open, path] { open(path); }));
    }
  }
}

}  // namespace

std::vector<DatabaseMenuEntry> ListDatabaseFolder(const QString& folder, const QString& extension) {
  std::vector<DatabaseMenuEntry> out;
  if (folder.isEmpty()) return out;
  int budget = kMaxEntries;
  List(folder, QLatin1Char('.') + extension, 0, budget, out);
  return out;
}

void FillDatabaseMenu(QMenu* menu, const std::vector<DatabaseMenuEntry>& entries, const QIcon& fileIcon,
                      const std::function<void(const QString&)>& open) {
  menu->clear();
  // QMenu::clear removes the actions, but the sub-menus are children of the menu and would pile up
  // with each refill.
  for (QMenu* sub : menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete sub;
  Fill(menu, entries, fileIcon, open);
}
