/*
 * Builds a popup panel whose recent-documents pane is driven by the vector recent_, with one row
 * widget per entry. Changes to an entry are stored in recent_ first and then shown by RebuildRow;
 * adding or removing entries ends in Relayout, which puts the rows in vector order. Clicks run the
 * other way: a row's handlers look up its entry, then emit RecentClicked or store the new pin
 * state. Command and bottom buttons only hide the menu themselves and are returned so that the
 * caller can connect the action.
 */
#include "platform/gui/ribbon/appmenu.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

namespace {

QIcon PinIcon(bool pinned) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 80, 95), 1.2));
  p.setBrush(pinned ? QColor(230, 120, 40) : QColor(250, 250, 250));
  if (pinned) {
    p.drawEllipse(QRectF(4.5, 1.5, 7, 7));
    p.drawLine(QPointF(8, 8.5), QPointF(8, 14.5));
  } else {
    p.drawEllipse(QRectF(1.5, 4.5, 7, 7));
    p.drawLine(QPointF(8.5, 8), QPointF(14.5, 8));
  }
  return QIcon(pm);
}

}  // namespace

RibbonAppMenu::RibbonAppMenu(QWidget* parent) : QFrame(parent, Qt::Popup) {
  setObjectName(QStringLiteral("RibbonAppMenu"));
  setFrameShape(QFrame::Box);
  setStyleSheet(QStringLiteral(
      "#RibbonAppMenu { background: #f3f5f8; border: 1px solid #8b96a5; }"
      "#AppMenuCommands { background: #ffffff; border-right: 1px solid #d3d8de; }"
      "#AppMenuRecentTitle { font-weight: bold; color: #1f2d3d; border-bottom: 1px solid #c9ced6; padding: 3px; }"
      "QToolButton { border: 1px solid transparent; border-radius: 2px; padding: 3px 6px; text-align: left; }"
      "QToolButton:hover { background: #fff1c2; border: 1px solid #e6c65c; }"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(1, 1, 1, 1);
  v->setSpacing(0);
  auto* h = new QHBoxLayout;
  h->setSpacing(0);
  auto* left = new QWidget(this);
  left->setObjectName(QStringLiteral("AppMenuCommands"));
  left->setAttribute(Qt::WA_StyledBackground, true);
  commands_ = new QVBoxLayout(left);
  commands_->setContentsMargins(4, 4, 4, 4);
  commands_->setSpacing(2);
  // This stretch must stay the last item: it pushes the commands to the top, and AddCommand and
  // AddSeparator insert at count() - 1, just before it. With two commands count() is 3, so the
  // next one goes in at index 2.
  commands_->addStretch(1);
  h->addWidget(left);
  auto* right = new QWidget(this);
  auto* rv = new QVBoxLayout(right);
  rv->setContentsMargins(6, 4, 6, 4);
  recentTitle_ = new QLabel(right);
  recentTitle_->setObjectName(QStringLiteral("AppMenuRecentTitle"));
  BindText(recentTitle_, zt_noop("Zuletzt verwendete Dokumente"));
  rv->addWidget(recentTitle_);
  recentList_ = new QVBoxLayout;
  recentList_->setSpacing(0);
  rv->addLayout(recentList_);
  rv->addStretch(1);
  right->setMinimumWidth(320);
  h->addWidget(right, 1);
  v->addLayout(h, 1);
  bottom_ = new QHBoxLayout;
  bottom_->setContentsMargins(4, 3, 4, 3);
  bottom_->addStretch(1);
  v->addLayout(bottom_);
}

QToolButton* RibbonAppMenu::AddCommand(const char* text, const QIcon& icon, const QString& name) {
  auto* b = new QToolButton(commands_->parentWidget());
  b->setObjectName(name);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIcon(icon);
  b->setIconSize(QSize(32, 32));
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setMinimumWidth(170);
  b->setAutoRaise(true);
  BindText(b, text);
  // Connected before the caller gets the button, so the menu is already hidden when the caller's
  // own clicked slots run.
  connect(b, &QToolButton::clicked, this, &QWidget::hide);
  commands_->insertWidget(commands_->count() - 1, b);
  return b;
}

void RibbonAppMenu::AddSeparator() {
  auto* line = new QFrame(commands_->parentWidget());
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(QStringLiteral("color: #d3d8de;"));
  commands_->insertWidget(commands_->count() - 1, line);
}

QToolButton* RibbonAppMenu::AddBottomButton(const char* text, const QIcon& icon, const QString& name) {
  auto* b = new QToolButton(this);
  b->setObjectName(name);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setIcon(icon);
  b->setIconSize(QSize(16, 16));
  b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid #aeb5bf; background: #ffffff; }"));
  BindText(b, text);
  connect(b, &QToolButton::clicked, this, &QWidget::hide);
  bottom_->addWidget(b);
  return b;
}

QString RibbonAppMenu::RecentText(int index) const {
  return index >= 0 && index < RecentCount() ? recent_[index].text : QString();
}

bool RibbonAppMenu::RecentPinned(int index) const {
  return index >= 0 && index < RecentCount() && recent_[index].pinned;
}

void RibbonAppMenu::SetRecentPinned(int index, bool pinned) {
  if (index < 0 || index >= RecentCount()) return;
  recent_[index].pinned = pinned;
  RebuildRow(recent_[index]);
}

void RibbonAppMenu::SetRecentText(int index, const QString& text) {
  if (index < 0 || index >= RecentCount()) return;
  recent_[index].text = text;
  RebuildRow(recent_[index]);
}

void RibbonAppMenu::AppendRecent(const QString& text) {
  Entry e;
  e.text = text;
  e.row = new QWidget(recentList_->parentWidget());
  auto* h = new QHBoxLayout(e.row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  e.open = new QPushButton(e.row);
  e.open->setFlat(true);
  e.open->setStyleSheet(QStringLiteral(
      "QPushButton { text-align: left; padding: 3px 6px; border: 1px solid transparent; }"
      "QPushButton:hover { background: #fff1c2; border: 1px solid #e6c65c; }"));
  e.open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  e.pin = new QToolButton(e.row);
  e.pin->setCheckable(true);
  e.pin->setAutoRaise(true);
  h->addWidget(e.open, 1);
  h->addWidget(e.pin);
  recent_.push_back(e);
  // The handlers capture the row pointer, not an index or a reference to the entry: RemoveRecent
  // shifts the indexes and a growing vector moves its entries, while the row widget keeps its
  // address.
  QWidget* row = e.row;
  connect(e.open, &QPushButton::clicked, this, [this, row] {
    for (int i = 0; i < RecentCount(); ++i)
      if (recent_[i].row == row) {
        hide();
        emit RecentClicked(i);
        return;
      }
  });
  connect(e.pin, &QToolButton::toggled, this, [this, row](bool on) {
    for (auto& r : recent_)
      if (r.row == row && r.pinned != on) {
        r.pinned = on;
        RebuildRow(r);
      }
  });
  RebuildRow(recent_.back());
  Relayout();
}

void RibbonAppMenu::RemoveRecent(int index) {
  if (index < 0 || index >= RecentCount()) return;
  // Deleting the row also deletes its child buttons and takes it out of the layout. The entry must
  // go right after, as its pointers now dangle.
  delete recent_[index].row;
  recent_.erase(recent_.begin() + index);
  Relayout();
}

void RibbonAppMenu::ClearRecent() {
  while (RecentCount() > 0) RemoveRecent(RecentCount() - 1);
}

// At most one entry is dropped per call, so `limit` is no hard cap. With limit 6 and six entries,
// the first of them pinned, entry 1 goes and the path becomes entry 5; with all six pinned the
// list grows to seven.
void RibbonAppMenu::AddRecentDocument(const QString& path, int limit) {
  if (RecentCount() >= limit) {
    for (int i = 0; i < RecentCount(); ++i)
      if (!recent_[i].pinned) {
        RemoveRecent(i);
        break;
      }
  }
  AppendRecent(path);
}

void RibbonAppMenu::RebuildRow(Entry& e) {
  const QString name = QFileInfo(e.text).fileName();
  // fileName() is empty for a text that ends in a slash; the whole text is shown then instead of a
  // blank button.
  e.open->setText(name.isEmpty() ? e.text : name);
  e.open->setToolTip(e.text);
  // Without the blocker setChecked would emit toggled and enter the pin handler in the middle of a
  // rebuild.
  QSignalBlocker block(e.pin);
  e.pin->setChecked(e.pinned);
  e.pin->setIcon(PinIcon(e.pinned));
}

void RibbonAppMenu::Relayout() {
  while (recentList_->count() > 0) recentList_->takeAt(0);
  for (auto& e : recent_) recentList_->addWidget(e.row);
}

void RibbonAppMenu::PopUp(const QPoint& globalPos) {
  // Must come before the clamping below, which uses width() and height().
  adjustSize();
  QPoint p = globalPos;
  if (QScreen* s = QApplication::screenAt(globalPos)) {
    const QRect r = s->availableGeometry();
    // Moves the menu back when it would cross the right edge: with r.right() at 1919 and a width
    // of 500, x = 1600 becomes 1419. The next line does the same at the bottom.
    p.setX(std::min(p.x(), r.right() - width()));
    p.setY(std::min(p.y(), r.bottom() - height()));
  }
  move(p);
  show();
}

// The recent rows show file names without a bound source text, so they stay as they are.
void RibbonAppMenu::Retranslate() { RetranslateBound(this); }
