/*
 * Builds a status bar whose panels are addressed by index. The constructor creates the stretching
 * text label as panel 0, and later containers are appended behind it with a fixed width. Two
 * vectors run in parallel, one for the widgets and one for their visibility flags, so each new
 * panel must be pushed to both.
 */
#include "platform/gui/ribbon/statusbar.h"

#include <QHBoxLayout>
#include <QLabel>

RibbonStatusBar::RibbonStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  setStyleSheet(QStringLiteral(
      "QStatusBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #f0f2f5, stop:1 #d9dde3); "
      "border-top: 1px solid #b9bec6; } QStatusBar::item { border: none; }"
      "QLabel#StatusText { color: #1f2d3d; padding: 0 4px; }"));
  auto* text = new QLabel(this);
  text->setObjectName(QStringLiteral("StatusText"));
  text->setMinimumWidth(50);
  addWidget(text, 1);
  panels_.push_back(text);
  visible_.push_back(true);
}

// The first call returns 1, as panel 0 exists already. The container has an empty layout without
// margins for the widget it is to hold.
int RibbonStatusBar::AddContainerPanel(int width) {
  auto* w = new QWidget(this);
  w->setFixedWidth(width);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  addWidget(w);
  panels_.push_back(w);
  visible_.push_back(true);
  return PanelCount() - 1;
}

QWidget* RibbonStatusBar::Panel(int index) const {
  return index >= 0 && index < PanelCount() ? panels_[index] : nullptr;
}

void RibbonStatusBar::SetPanelVisible(int index, bool visible) {
  if (index < 0 || index >= PanelCount()) return;
  // The wanted state is kept apart from the widget because QWidget::isVisible is also false while
  // the window itself is hidden.
  visible_[index] = visible;
  panels_[index]->setVisible(visible);
}

bool RibbonStatusBar::PanelVisible(int index) const {
  return index >= 0 && index < PanelCount() && visible_[index];
}

void RibbonStatusBar::SetPanelText(int index, const QString& text) {
  // A bad index gives a null panel and a container is no QLabel; the cast yields null for both and
  // the text is dropped.
  if (auto* l = qobject_cast<QLabel*>(Panel(index))) l->setText(text);
}

QString RibbonStatusBar::PanelText(int index) const {
  if (auto* l = qobject_cast<QLabel*>(Panel(index))) return l->text();
  return {};
}
