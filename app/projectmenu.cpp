/*
 * Turns a folder tree into nested menus plus a flat list that pairs each action with its path.
 * Build empties both and FillProjectMenu refills them recursively. A triggered file action reaches
 * ItemClick, which finds its path in the list and passes it to the callback, so menu and list must
 * change together.
 */
#include "app/projectmenu.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "platform/gui/images.h"

namespace {
// Deeper folders than this are not listed (a guard against cycles of hard
// links and very deep trees).
constexpr int kMaxDepth = 32;
}  // namespace

TProjectMenu::TProjectMenu(QWidget* parent, std::function<void(const QString&)> open)
    : QObject(parent), menu_(new QMenu(parent)), open_(std::move(open)) {
  menu_->setObjectName(QStringLiteral("ProjectMenu"));
}

void TProjectMenu::Build(const QString& folder) {
  menu_->clear();
  entries_.clear();
  FillProjectMenu(menu_, folder, 0);
}

bool TProjectMenu::FillProjectMenu(QMenu* parent, const QString& folder, int depth) {
  QString base = folder;
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  const QDir dir(base);
  const QFileInfoList list =
      dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  bool added = false;
  for (const QFileInfo& info : list) {
    const QString name = info.fileName();
    if (name.startsWith(QLatin1Char('.'))) continue;
    const QString path = base + name;
    QString caption = name;
    // Qt takes a single "&" as a shortcut mark: "R&D" must become "R&&D" to show as "R&D".
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    if (info.isDir()) {
      // Skipping leaves `added` alone, so a folder holding only such entries counts as empty.
      if (info.isSymLink() || depth >= kMaxDepth) continue;
      QMenu* sub = parent->addMenu(ImageListIcon(img::Folder), caption);
      // Everything the recursion records lands behind this index, so cutting back to it drops the
      // whole subtree.
      const size_t mark = entries_.size();
      entries_.push_back({sub->menuAction(), true, path});
      if (!FillProjectMenu(sub, path, depth + 1)) {
        // An empty folder goes again, with what it recorded.
        entries_.resize(mark);
        parent->removeAction(sub->menuAction());
        delete sub;
        continue;
      }
    } else {
      QAction* item = parent->addAction(ImageListIcon(img::ProjectFile), caption);
      entries_.push_back({item, false, path});
      connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
    }
    added = true;
  }
  return added;
}

void TProjectMenu::ItemClick(QAction* item) {
  for (const TMenuEntry& e : entries_)
    if (e.MenuItem == item && !e.IsFolder) {
      // The copy stays valid even if the callback calls Build, which clears entries_.
      const QString path = e.Path;
      open_(path);
      return;
    }
}
