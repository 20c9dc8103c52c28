/*
 * Assembles a tabbed command bar out of plain Qt widgets: a tab bar on top drives a stack of
 * pages, each page lines up groups, and each group lines up large buttons and columns of small
 * controls. Tab bar, page stack and tabSources_ share one index, which AddTab keeps in step. A tab
 * change starts at the tab bar, whose signal switches the page and is then passed on as
 * TabChanged. The look comes from a single style sheet on the ribbon, which finds its targets by
 * object name and by the "ribbon" property, so those names must match the selectors.
 */
#include "platform/gui/ribbon/ribbon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"
#include "platform/gui/ribbon/appmenu.h"

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kRowsPerColumn = 3;

// Builds the whole sheet for one style as the common rules, then the hover rules, then the style's
// own. Order counts: of two equally specific rules the later one wins, so a style can override
// what the common part sets. "Silver" in any letter case picks the grey accents, any other scheme
// name the blue ones.
QString SheetFor(RibbonStyle style, const QString& scheme) {
  // Accent colours of the colour scheme (the program uses "Silver").
  const bool silver = scheme.compare(QStringLiteral("Silver"), Qt::CaseInsensitive) == 0;
  const QString base = silver ? QStringLiteral("#dde1e6") : QStringLiteral("#d4e1f2");
  const QString light = silver ? QStringLiteral("#f4f6f8") : QStringLiteral("#eaf1fb");
  const QString frame = silver ? QStringLiteral("#aeb3ba") : QStringLiteral("#99b3d6");
  const QString text = silver ? QStringLiteral("#1f2d3d") : QStringLiteral("#15428b");
  const QString hover =
      "QToolButton[ribbon=\"true\"]:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, "
      "stop:0 #fffbe6, stop:1 #ffe79a); border: 1px solid #e6c65c; }"
      "QToolButton[ribbon=\"true\"]:pressed, QToolButton[ribbon=\"true\"]:checked { "
      "background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffd98f, stop:1 #ffc362); "
      "border: 1px solid #c89b3e; }";
  const QString common =
      "QToolButton[ribbon=\"true\"] { border: 1px solid transparent; border-radius: 3px; "
      "padding: 1px 3px; background: transparent; color: " + text + "; }"
      "QCheckBox { color: " + text + "; } QLabel { color: " + text + "; }"
      "QLabel#RibbonGroupCaption { color: #565e68; }"
      "QToolButton[ribbon=\"true\"]:disabled, QCheckBox:disabled, QLabel:disabled { color: #9aa1ab; }"
      "QTabBar#RibbonTabBar { background: transparent; }"
      "QTabBar#RibbonTabBar::tab { background: transparent; color: " + text + "; "
      "padding: 4px 16px; margin-top: 3px; border: 1px solid transparent; border-bottom: none; }";
  switch (style) {
    case RibbonStyle::Office2007:
      return common + hover +
             "#Ribbon { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 " + light + ", stop:1 " + base + "); }"
             "#RibbonPages { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:0.3 " + light +
             ", stop:1 " + base + "); border: 1px solid " + frame + "; border-radius: 4px; }"
             "#RibbonGroup { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #fbfcfd, stop:1 #e4e7eb); "
             "border: 1px solid " + frame + "; border-radius: 4px; margin: 2px 1px; }"
             "QLabel#RibbonGroupCaption { background: #cdd2d9; border-bottom-left-radius: 3px; "
             "border-bottom-right-radius: 3px; }"
             "QTabBar#RibbonTabBar::tab:selected { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, "
             "stop:0 #ffffff, stop:1 " + light + "); border: 1px solid " + frame + "; border-bottom: none; "
             "border-top-left-radius: 4px; border-top-right-radius: 4px; }"
             "QTabBar#RibbonTabBar::tab:hover:!selected { background: rgba(255,255,255,120); }"
             "QToolButton#RibbonAppButton { color: white; font-weight: bold; border-radius: 11px; "
             "background: qradialgradient(cx:0.5, cy:0.3, radius:0.8, stop:0 #7fb2f0, stop:1 #1f5aa8); "
             "border: 1px solid #1a4a8a; padding: 3px 12px; }";
    case RibbonStyle::Office2010:
      return common + hover +
             "#Ribbon { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 " + light + ", stop:1 " + base + "); }"
             "#RibbonPages { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #e9ecf0); "
             "border: 1px solid " + frame + "; border-radius: 2px; }"
             "#RibbonGroup { background: transparent; border-right: 1px solid #c9cdd3; }"
             "QTabBar#RibbonTabBar::tab:selected { background: #ffffff; border: 1px solid " + frame + "; "
             "border-bottom: 1px solid #ffffff; border-top-left-radius: 3px; border-top-right-radius: 3px; }"
             "QTabBar#RibbonTabBar::tab:hover:!selected { background: rgba(255,255,255,150); }"
             "QToolButton#RibbonAppButton { color: white; font-weight: bold; border-top-left-radius: 3px; "
             "border-top-right-radius: 3px; background: qlineargradient(x1:0,y1:0,x2:0,y2:1, "
             "stop:0 #4a8ad8, stop:1 #1d57a6); border: 1px solid #174a8e; padding: 3px 16px; }"
             "QToolButton#RibbonAppButton:hover { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, "
             "stop:0 #5c9ce6, stop:1 #2766b8); }";
    case RibbonStyle::Office2013:
      // Leaves out the shared hover rules and brings flat ones instead. The backgrounds and frames
      // here are fixed colours, and the tab text is set to #444444 over the common rule, so the
      // scheme only shows in the text colour of buttons, check boxes and labels.
      return common +
             "QToolButton[ribbon=\"true\"]:hover { background: #e5f1fb; border: 1px solid #c5e0f7; }"
             "QToolButton[ribbon=\"true\"]:pressed, QToolButton[ribbon=\"true\"]:checked { "
             "background: #cde6f7; border: 1px solid #92c0e0; }"
             "#Ribbon { background: #ffffff; }"
             "#RibbonPages { background: #ffffff; border-top: 1px solid #d5d5d5; border-bottom: 1px solid #d5d5d5; }"
             "#RibbonGroup { background: transparent; border-right: 1px solid #e1e1e1; }"
             "QTabBar#RibbonTabBar::tab { color: #444444; }"
             "QTabBar#RibbonTabBar::tab:selected { background: #ffffff; color: #2b579a; border: 1px solid #d5d5d5; "
             "border-bottom: 1px solid #ffffff; }"
             "QTabBar#RibbonTabBar::tab:hover:!selected { color: #2b579a; }"
             "QToolButton#RibbonAppButton { color: white; background: #2b579a; border: none; padding: 4px 18px; }"
             "QToolButton#RibbonAppButton:hover { background: #3e6db5; }";
  }
  return common;
}

// The property is what the QToolButton[ribbon="true"] selectors match; a button that skips this
// call gets none of those rules. Without focus, a click on the button leaves the keyboard focus
// where it was, for example in an edit field.
void MarkRibbon(QToolButton* b) {
  b->setProperty("ribbon", true);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

// ---------------------------------------------------------------- RibbonGroup

RibbonGroup::RibbonGroup(const char* caption, QWidget* parent) : QWidget(parent) {
  // The style sheet selects groups by this fixed object name, and WA_StyledBackground is needed
  // because a QWidget subclass does not paint a style sheet background by itself.
  setObjectName(QStringLiteral("RibbonGroup"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 3, 4, 1);
  outer->setSpacing(1);
  items_ = new QHBoxLayout;
  items_->setSpacing(2);
  items_->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(items_, 1);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("RibbonGroupCaption"));
  caption_->setAlignment(Qt::AlignCenter);
  QFont f = caption_->font();
  f.setPointSizeF(f.pointSizeF() * 0.9);
  caption_->setFont(f);
  BindText(caption_, caption);
  outer->addWidget(caption_);
}

// Returns the column for the next small control and counts that control at once, so a caller must
// add exactly one widget per call. Seven controls in a row fill columns of 3, 3 and 1.
QVBoxLayout* RibbonGroup::SmallColumn() {
  if (!column_ || columnCount_ >= kRowsPerColumn) {
    column_ = new QVBoxLayout;
    column_->setSpacing(1);
    column_->setContentsMargins(2, 0, 2, 0);
    column_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    items_->addLayout(column_);
    columnCount_ = 0;
  }
  ++columnCount_;
  return column_;
}

// Only forgets the current column, which stays in the layout; SmallColumn creates the next one on
// demand. Calling this twice therefore leaves no empty column.
void RibbonGroup::NewColumn() { column_ = nullptr; }

QToolButton* RibbonGroup::AddLargeButton(const char* text, const QIcon& icon, const QString& name) {
  auto* b = new QToolButton(this);
  MarkRibbon(b);
  b->setObjectName(name);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIcon(icon);
  b->setIconSize(QSize(kLargeIcon, kLargeIcon));
  b->setMinimumWidth(52);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  BindText(b, text);
  // The line break is worked out on the translated text and again after a language switch, so it
  // can fall at a different place in each language.
  MarkTwoLine(b);
  items_->addWidget(b);
  // Ends the current column; otherwise the next small control would join a column to the left of
  // this button.
  column_ = nullptr;
  return b;
}

QToolButton* RibbonGroup::AddMenuButton(const QString& text, const QIcon& icon, QMenu* menu, const QString& name) {
  auto* b = new QToolButton(this);
  MarkRibbon(b);
  b->setObjectName(name);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIcon(icon);
  b->setIconSize(QSize(kLargeIcon, kLargeIcon));
  b->setMinimumWidth(52);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  // Set directly and not bound, so Retranslate leaves this caption alone; the caller has to set it
  // again after a language switch.
  b->setText(text);
  // setMenu does not take ownership, so the menu's lifetime stays with the caller.
  b->setMenu(menu);
  // A press opens the menu at once, without triggering an action of the button itself.
  b->setPopupMode(QToolButton::InstantPopup);
  items_->addWidget(b);
  column_ = nullptr;
  return b;
}

QToolButton* RibbonGroup::AddSmallButton(const char* text, const QIcon& icon, const QString& name) {
  auto* b = new QToolButton(this);
  MarkRibbon(b);
  b->setObjectName(name);
  // Decided once, here: a button created without an icon shows only its text even if it is given
  // an icon later.
  b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  b->setIcon(icon);
  b->setIconSize(QSize(kSmallIcon, kSmallIcon));
  BindText(b, text);
  SmallColumn()->addWidget(b);
  return b;
}

QCheckBox* RibbonGroup::AddCheckBox(const char* text, const QString& name) {
  auto* c = new QCheckBox(this);
  c->setObjectName(name);
  // Reachable with the Tab key, but a mouse click does not take the focus.
  c->setFocusPolicy(Qt::TabFocus);
  BindText(c, text);
  SmallColumn()->addWidget(c);
  return c;
}

// Wraps label and editor in one row widget, so the pair takes a single place in the column. The
// editor must not be null; it becomes a child of the row and is deleted with it. With an empty
// name it keeps the object name it already has.
QWidget* RibbonGroup::AddEdit(const char* label, QWidget* editor, const QString& name) {
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);
  auto* l = new QLabel(row);
  BindText(l, label);
  l->setBuddy(editor);
  h->addWidget(l);
  editor->setParent(row);
  if (!name.isEmpty()) editor->setObjectName(name);
  h->addWidget(editor);
  SmallColumn()->addWidget(row);
  return editor;
}

// ------------------------------------------------------------------ RibbonTab

RibbonTab::RibbonTab(QWidget* parent) : QWidget(parent) {
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(2, 2, 2, 2);
  layout_->setSpacing(0);
  // Stays the last item: AddGroup inserts before it, so groups pack to the left in the order they
  // are added.
  layout_->addStretch(1);
}

RibbonGroup* RibbonTab::AddGroup(const char* caption, const QString& name) {
  auto* g = new RibbonGroup(caption, this);
  // Kept in a property because the object name must stay "RibbonGroup" for the style sheet.
  if (!name.isEmpty()) g->setProperty("groupName", name);
  layout_->insertWidget(layout_->count() - 1, g);
  groups_.push_back(g);
  return g;
}

// --------------------------------------------------------------------- Ribbon

Ribbon::Ribbon(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Ribbon"));
  setAttribute(Qt::WA_StyledBackground, true);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(3, 2, 3, 3);
  v->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(2);
  // Not passed through MarkRibbon, so the general ribbon button rules do not apply; each style has
  // its own rules for this object name.
  appButton_ = new QToolButton(this);
  appButton_->setObjectName(QStringLiteral("RibbonAppButton"));
  appButton_->setFocusPolicy(Qt::NoFocus);
  BindText(appButton_, zt_noop("Datei"));
  top->addWidget(appButton_, 0, Qt::AlignBottom);
  tabBar_ = new QTabBar(this);
  tabBar_->setObjectName(QStringLiteral("RibbonTabBar"));
  tabBar_->setDrawBase(false);
  tabBar_->setExpanding(false);
  tabBar_->setFocusPolicy(Qt::NoFocus);
  top->addWidget(tabBar_, 0, Qt::AlignBottom);
  top->addStretch(1);
  quickAccess_ = new QHBoxLayout;
  quickAccess_->setSpacing(1);
  top->addLayout(quickAccess_);
  v->addLayout(top);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("RibbonPages"));
  pages_->setAttribute(Qt::WA_StyledBackground, true);
  // Keeps the ribbon equally high whatever the current page contains.
  pages_->setFixedHeight(98);
  v->addWidget(pages_);

  appMenu_ = new RibbonAppMenu(this);
  connect(appButton_, &QToolButton::clicked, this, &Ribbon::ShowAppMenu);
  // The page is switched before TabChanged goes out, so its receivers already find the new page
  // showing.
  connect(tabBar_, &QTabBar::currentChanged, this, [this](int i) {
    pages_->setCurrentIndex(i);
    emit TabChanged(i);
  });
  ApplyLook();
}

RibbonTab* Ribbon::AddTab(const char* caption, const QString& name) {
  auto* t = new RibbonTab(pages_);
  t->setObjectName(name);
  // The page and the source text are stored before the tab is added: the first addTab makes that
  // tab current and emits currentChanged(0) at once, and a receiver of TabChanged(0) must already
  // find page 0.
  pages_->addWidget(t);
  tabSources_.emplace_back(caption);
  tabBar_->addTab(qzt(caption));
  return t;
}

int Ribbon::TabCount() const { return tabBar_->count(); }
// An index out of range gives nullptr.
RibbonTab* Ribbon::Tab(int index) const { return qobject_cast<RibbonTab*>(pages_->widget(index)); }
QString Ribbon::TabText(int index) const { return tabBar_->tabText(index); }
int Ribbon::CurrentTab() const { return tabBar_->currentIndex(); }
// Goes through the tab bar so that its signal also switches the page and emits TabChanged. The
// current index or one out of range changes nothing and emits nothing.
void Ribbon::SetCurrentTab(int index) { tabBar_->setCurrentIndex(index); }

QToolButton* Ribbon::AddQuickAccess(const char* tip, const QIcon& icon, const QString& name) {
  auto* b = new QToolButton(this);
  MarkRibbon(b);
  b->setObjectName(name);
  b->setIcon(icon);
  b->setIconSize(QSize(kSmallIcon, kSmallIcon));
  BindTip(b, tip);
  quickAccess_->addWidget(b);
  return b;
}

void Ribbon::SetStyle(RibbonStyle style) {
  style_ = style;
  ApplyLook();
}

void Ribbon::SetColorScheme(const QString& scheme) {
  scheme_ = scheme;
  ApplyLook();
}

// Replaces the whole sheet, so nothing of the former style lingers. As it sits on the ribbon, it
// also covers controls added later.
void Ribbon::ApplyLook() { setStyleSheet(SheetFor(style_, scheme_)); }

void Ribbon::ShowAppMenu() {
  // The button's lower left corner in screen coordinates: a button 24 high at (100, 50) gives
  // (100, 74). PopUp may still shift the menu to fit the screen.
  appMenu_->PopUp(appButton_->mapToGlobal(QPoint(0, appButton_->height())));
}

// The tabs of a QTabBar are not objects that could carry a bound text, and RetranslateBound
// handles tabs only for QTabWidget, so their sources are kept in tabSources_ and applied here.
void Ribbon::RetranslateTabs() {
  for (int i = 0; i < tabBar_->count() && i < static_cast<int>(tabSources_.size()); ++i)
    tabBar_->setTabText(i, qzt(tabSources_[i].toStdString()));
}

void Ribbon::Retranslate() {
  RetranslateTabs();
  RetranslateBound(this);
  appMenu_->Retranslate();
}
