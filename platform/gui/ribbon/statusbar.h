#pragma once
// The ribbon status bar: panel 0 a text panel, further panels containers that
// hold a widget (the report button).
#include <QStatusBar>
#include <vector>

class QLabel;

class RibbonStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit RibbonStatusBar(QWidget* parent);

  // Appends a container panel of the given width; returns its index.
  int AddContainerPanel(int width);
  QWidget* Panel(int index) const;
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  void SetPanelVisible(int index, bool visible);
  bool PanelVisible(int index) const;
  void SetPanelText(int index, const QString& text);
  QString PanelText(int index) const;

 private:
  std::vector<QWidget*> panels_;
  std::vector<bool> visible_;
};
