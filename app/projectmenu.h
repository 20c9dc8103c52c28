#pragma once
// The project menu of the ribbon button "Projekte": every file of the project
// database folder, sub-folders as sub-menus (dropped when they hold no file).
// Hidden entries (names beginning with ".") and symbolic links to folders are
// left out; entries are listed by name.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

struct TMenuEntry {
  QAction* MenuItem = nullptr;
  bool IsFolder = false;
  QString Path;
};

class TProjectMenu : public QObject {
  Q_OBJECT
 public:
  // `open` is called with the path of a chosen file.
  TProjectMenu(QWidget* parent, std::function<void(const QString&)> open);

  // Clears the menu and fills it from `folder`.
  void Build(const QString& folder);
  QMenu* Menu() const { return menu_; }
  const std::vector<TMenuEntry>& MenuEntrys() const { return entries_; }
  // What a click on `item` does (the entry's file is opened).
  void ItemClick(QAction* item);

 private:
  // Adds the folder's entries to `parent`; false when it added no item.
  bool FillProjectMenu(QMenu* parent, const QString& folder, int depth);

  QMenu* menu_;
  std::function<void(const QString&)> open_;
  std::vector<TMenuEntry> entries_;
};
