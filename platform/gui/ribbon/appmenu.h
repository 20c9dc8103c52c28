#pragma once
// The ribbon's application menu: commands on the left, the pane of recent
// documents on the right (each entry a path with a pin), buttons below.
#include <QFrame>
#include <QIcon>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

class RibbonAppMenu : public QFrame {
  Q_OBJECT
 public:
  explicit RibbonAppMenu(QWidget* parent);

  QToolButton* AddCommand(const char* text, const QIcon& icon, const QString& name = {});
  void AddSeparator();
  // A button of the bottom bar ("Info...", "Programm beenden").
  QToolButton* AddBottomButton(const char* text, const QIcon& icon, const QString& name = {});

  // Recent documents, oldest first.
  int RecentCount() const { return static_cast<int>(recent_.size()); }
  QString RecentText(int index) const;
  bool RecentPinned(int index) const;
  void SetRecentPinned(int index, bool pinned);
  void SetRecentText(int index, const QString& text);
  void AppendRecent(const QString& text);
  void RemoveRecent(int index);
  void ClearRecent();
  // Appends `path`; with `limit` entries or more the oldest unpinned entry
  // goes first (none when all are pinned). A path already listed is added again.
  void AddRecentDocument(const QString& path, int limit = 6);

  void PopUp(const QPoint& globalPos);
  void Retranslate();

 signals:
  void RecentClicked(int index);

 private:
  struct Entry {
    QString text;
    bool pinned = false;
    QWidget* row = nullptr;
    QPushButton* open = nullptr;
    QToolButton* pin = nullptr;
  };
  void RebuildRow(Entry& e);
  void Relayout();

  QVBoxLayout* commands_;
  QVBoxLayout* recentList_;
  QHBoxLayout* bottom_;
  QLabel* recentTitle_;
  std::vector<Entry> recent_;
};
