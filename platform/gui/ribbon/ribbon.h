#pragma once
// Our ribbon: an application button with its menu, tabs with groups of large
// buttons, small buttons, check boxes and edits, and a quick-access bar. Texts
// are German source texts, translated through BindText and applied again by
// Retranslate.
#include <QIcon>
#include <QString>
#include <QWidget>
#include <vector>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class RibbonAppMenu;

enum class RibbonStyle { Office2007, Office2010, Office2013 };

class RibbonGroup : public QWidget {
  Q_OBJECT
 public:
  RibbonGroup(const char* caption, QWidget* parent);

  QToolButton* AddLargeButton(const char* text, const QIcon& icon, const QString& name = {});
  QToolButton* AddSmallButton(const char* text, const QIcon& icon, const QString& name = {});
  QCheckBox* AddCheckBox(const char* text, const QString& name = {});
  // A labelled edit (line edit, spin box or combo box) in a row of its own.
  QWidget* AddEdit(const char* label, QWidget* editor, const QString& name = {});
  // A large button that opens `menu`; its text is not translated.
  QToolButton* AddMenuButton(const QString& text, const QIcon& icon, QMenu* menu, const QString& name = {});
  // Starts a new column for the next small item.
  void NewColumn();

  QLabel* CaptionLabel() const { return caption_; }

 private:
  QVBoxLayout* SmallColumn();
  QHBoxLayout* items_;
  QVBoxLayout* column_ = nullptr;
  int columnCount_ = 0;
  QLabel* caption_;
};

class RibbonTab : public QWidget {
  Q_OBJECT
 public:
  explicit RibbonTab(QWidget* parent);
  RibbonGroup* AddGroup(const char* caption, const QString& name = {});
  const std::vector<RibbonGroup*>& Groups() const { return groups_; }

 private:
  QHBoxLayout* layout_;
  std::vector<RibbonGroup*> groups_;
};

class Ribbon : public QWidget {
  Q_OBJECT
 public:
  explicit Ribbon(QWidget* parent);

  RibbonTab* AddTab(const char* caption, const QString& name = {});
  int TabCount() const;
  RibbonTab* Tab(int index) const;
  QString TabText(int index) const;
  int CurrentTab() const;
  void SetCurrentTab(int index);

  // The application button ("Datei") and its menu.
  QToolButton* AppButton() const { return appButton_; }
  RibbonAppMenu* AppMenu() const { return appMenu_; }
  // A small button of the quick-access bar.
  QToolButton* AddQuickAccess(const char* tip, const QIcon& icon, const QString& name = {});

  void SetStyle(RibbonStyle style);
  RibbonStyle Style() const { return style_; }
  void SetColorScheme(const QString& scheme);
  QString ColorScheme() const { return scheme_; }

  void Retranslate();

 signals:
  void TabChanged(int index);

 private:
  void ApplyLook();
  void ShowAppMenu();
  void RetranslateTabs();

  QToolButton* appButton_;
  RibbonAppMenu* appMenu_;
  QTabBar* tabBar_;
  QStackedWidget* pages_;
  QHBoxLayout* quickAccess_;
  std::vector<QByteArray> tabSources_;
  RibbonStyle style_ = RibbonStyle::Office2010;
  QString scheme_ = QStringLiteral("Silver");
};
