/*
 * Builds the panel of circuit properties and carries a preset between the engine's data and the
 * widgets. ShowCircuit fills the edits and grids and remembers what it displayed; ReadInto takes
 * back the changes into a copy and replaces the preset once the input has been parsed. Changes to
 * the inputs go to the main window's UinEditChange, while the preset and converter buttons change
 * the engine's list directly and then have the display rewritten. The preset box and that list
 * share one index, so entries are added and removed in both. The DC/DC type column is edited
 * through a combo box laid over the grid cell.
 */
#include "app/presetpanel.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/devicetreepanel.h"
#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/stringgrid.h"
#include "app/toolscalculators.h"
#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "views/operationareafrm.h"

// These are the texts stored as a stage's type. The order must match kDCDCTypeCaptions, since the
// index chosen in the type list is used to look up the name here.
const char* const TPresetPanel::kDCDCTypes[8] = {"Buck",     "Boost",     "Bipolar",     "DualX",
                                                 "Buck_CCM", "Boost_CCM", "Bipolar_CCM", "DualX_CCM"};

const char* const TPresetPanel::kDCDCTypeCaptions[8] = {
    zt_noop("Tiefsetzsteller (CCM/DCM)"),        zt_noop("Unipolar-Hochsetzsteller (CCM/DCM)"),
    zt_noop("Bipolar-Hochsetzsteller (CCM/DCM)"), zt_noop("DualX-Hochsetzsteller (CCM/DCM)"),
    zt_noop("Tiefsetzsteller (nur CCM)"),        zt_noop("Unipolar-Hochsetzsteller (nur CCM)"),
    zt_noop("Bipolar-Hochsetzsteller (nur CCM)"), zt_noop("DualX-Hochsetzsteller (nur CCM)")};

namespace {

// Tabs only as wide as their texts need, so all five fit the panel's width in
// every language.
class TCompactTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  // Caps the style's width at the text width plus 22 pixels: a text of 40 pixels gets at most 62,
  // and a narrower hint from the style is kept.
  QSize tabSizeHint(int index) const override {
    QSize hint = QTabBar::tabSizeHint(index);
    hint.setWidth(std::min(hint.width(), fontMetrics().horizontalAdvance(tabText(index)) + 22));
    return hint;
  }
  // The same size as minimum keeps a tab from being squeezed below its text.
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

class TCompactTabWidget : public QTabWidget {
 public:
  // Qt wants the tab bar replaced before the first page is added, so this happens in the
  // constructor.
  explicit TCompactTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new TCompactTabBar(this)); }
};

// The grid's fixed columns of the DC/DC stages.
enum DCDCColumn { ColNumber, ColName, ColType, ColPdc, ColUin, ColUout, ColFsw, ColLdc, DCDCColumns };

// Serves as the limit of ranges that are otherwise open, because a spin box needs both ends.
constexpr double kBig = 1e9;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Upper and lower case don't matter, so "buck" is accepted; ReadInto then stores the spelling
// found in the cell.
bool AcceptedType(const QString& text) {
  for (const char* t : TPresetPanel::kDCDCTypes)
    if (text.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Bound rather than set, so that RetranslateBound can renew the text later.
QLabel* Caption(QWidget* parent, const char* text) {
  auto* l = new QLabel(parent);
  BindText(l, text);
  return l;
}

QToolButton* PresetButton(QWidget* parent, const char* icon, const char* tip, const char* name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setIcon(ZIcon(icon));
  b->setIconSize(QSize(18, 18));
  b->setAutoRaise(true);
  BindTip(b, tip);
  return b;
}

}  // namespace


TPresetPanel::TPresetPanel(Tmainform& main, QWidget* parent) : QGroupBox(parent), main_(main) {
  setObjectName(QStringLiteral("PresetPanel"));
  BindText(this, " Schaltungseigenschaften ");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  auto* h = new QHBoxLayout;
  h->setSpacing(1);
  PresetBox = new QComboBox(this);
  PresetBox->setObjectName(QStringLiteral("PresetBox"));
  PresetBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  PresetBox->setMinimumContentsLength(8);
  PresetBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  h->addWidget(PresetBox, 1);
  PresetAddBtn = PresetButton(this, "preset_add", zt_noop("Neues Schaltungspreset hinzufügen"), "PresetAddBtn");
  PresetRemoveBtn = PresetButton(this, "preset_remove", zt_noop("Aktuelles Schaltungspreset löschen"), "PresetRemoveBtn");
  CopyPresetBtn = PresetButton(this, "preset_copy", zt_noop("Aktuelles Schaltungspreset kopieren"), "CopyPresetBtn");
  PresetRenameBtn = PresetButton(this, "preset_rename", zt_noop("Aktuelles Schaltungspreset umbenennen"), "PresetRenameBtn");
  for (QToolButton* b : {PresetAddBtn, PresetRemoveBtn, CopyPresetBtn, PresetRenameBtn}) h->addWidget(b);
  v->addLayout(h);

  PageControl = new TCompactTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PresetPageControl"));
  // Pages taller than the panel scroll.
  auto scrolled = [this](QWidget* page) {
    auto* area = new QScrollArea(PageControl);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(page);
    return area;
  };
  // Pages are added without texts; the loop below binds them by position, so the order here and in
  // tabs must agree.
  PageControl->addTab(scrolled(BuildDCACPage()), QString());
  PageControl->addTab(BuildCircuitPage(), QString());
  PageControl->addTab(BuildDCDCPage(), QString());
  PageControl->addTab(BuildVariablesPage(), QString());
  Tools = new TToolsCalculators(PageControl);
  PageControl->addTab(scrolled(Tools), QString());
  const char* const tabs[] = {zt_noop("DC/AC"), zt_noop("Schaltung"), zt_noop("DC/DC"), zt_noop("Variablen"),
                              zt_noop("Tools")};
  for (int i = 0; i < 5; ++i) BindTab(PageControl, i, tabs[i]);
  v->addWidget(PageControl, 1);
  // Needs the grids and combo boxes made by the Build methods. The inputs are connected last, so
  // nothing set during construction is taken for a user's change.
  SetHeaders();
  ConnectInputs();
}

QWidget* TPresetPanel::BuildDCACPage() {
  auto* page = new QWidget(this);
  auto* g = new QGridLayout(page);
  g->setVerticalSpacing(3);
  g->setHorizontalSpacing(3);
  g->setContentsMargins(3, 3, 3, 3);
  // Takes the lower limit, the upper limit and the number of decimals; the edit belongs to the
  // page.
  auto edit = [page](const char* name, double min, double max, int decimals) {
    auto* e = new TFloatEdit(min, max, decimals, page);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  // Holds kW while the preset stores W; ShowCircuit and ReadInto convert.
  PoutEdit = edit("PoutEdit", 0, kBig, 3);
  PacLbl = new QLabel(page);
  PacLbl->setObjectName(QStringLiteral("PacLbl"));
  PderateEdit = edit("PderateEdit", 1, 100, 4);
  UinEdit = edit("UinEdit", 0.001, kBig, 6);
  UinminEdit = edit("UinminEdit", 0.001, kBig, 6);
  UinmaxEdit = edit("UinmaxEdit", 0.001, kBig, 6);
  UmppmaxEdit = edit("UmppmaxEdit", -kBig, kBig, 6);
  IinMaxEdit = edit("IinMaxEdit", 0, kBig, 6);
  UoutrmsEdit = edit("UoutrmsEdit", 0.001, kBig, 6);
  // The range 0 to 1 has no sign; the check box beside it carries the capacitive case.
  cosphiEdit = edit("cosphiEdit", 0, 1, 6);
  cosphiEdit->setSingleStep(0.01);
  KapazitiveBlindleistungCheckbox = new QCheckBox(page);
  KapazitiveBlindleistungCheckbox->setObjectName(QStringLiteral("KapazitiveBlindleistungCheckbox"));
  BindText(KapazitiveBlindleistungCheckbox, "Kapazitiv");
  SwitchFrequencyACEdit = edit("SwitchFrequencyACEdit", 1, kBig, 0);
  SwitchFrequencyACEdit->setSingleStep(100);
  CurrentRippelACEdit = edit("CurrentRippelACEdit", 1, kBig, 6);
  // A plain line edit, since the inductance is stored as text and may be a formula.
  InductorACEdit = new QLineEdit(page);
  InductorACEdit->setObjectName(QStringLiteral("InductorACEdit"));
  SOABtn = new QPushButton(page);
  SOABtn->setObjectName(QStringLiteral("SOABtn"));
  BindText(SOABtn, "SOA");
  BindTip(SOABtn, "Zeigt den verfügbaren Arbeitsbereich des Stromrichters an");

  g->addWidget(Caption(page, zt_noop("Pmax [kW]:")), 0, 0);
  g->addWidget(PoutEdit, 0, 1);
  g->addWidget(Caption(page, zt_noop("Pac:")), 0, 2);
  g->addWidget(PacLbl, 0, 3);
  g->addWidget(Caption(page, zt_noop("Uin [V]:")), 1, 0);
  g->addWidget(UinEdit, 1, 1);
  g->addWidget(Caption(page, zt_noop("Uacrms [V]:")), 1, 2);
  g->addWidget(UoutrmsEdit, 1, 3);
  g->addWidget(Caption(page, zt_noop("Uinmin [V]:")), 2, 0);
  g->addWidget(UinminEdit, 2, 1);
  g->addWidget(Caption(page, zt_noop("Uinmax [V]:")), 2, 2);
  g->addWidget(UinmaxEdit, 2, 3);
  g->addWidget(Caption(page, zt_noop("Umppmax [V]:")), 3, 0);
  g->addWidget(UmppmaxEdit, 3, 1);
  g->addWidget(Caption(page, zt_noop("Iinmax [A]:")), 3, 2);
  g->addWidget(IinMaxEdit, 3, 3);
  g->addWidget(Caption(page, zt_noop("cosφ:")), 4, 0);
  g->addWidget(cosphiEdit, 4, 1);
  g->addWidget(KapazitiveBlindleistungCheckbox, 4, 2, 1, 2);
  g->addWidget(Caption(page, zt_noop("fsw_ac [Hz]:")), 5, 0);
  g->addWidget(SwitchFrequencyACEdit, 5, 1);
  g->addWidget(Caption(page, zt_noop("rac [%]:")), 5, 2);
  g->addWidget(CurrentRippelACEdit, 5, 3);
  g->addWidget(Caption(page, zt_noop("Lac:")), 6, 0);
  g->addWidget(InductorACEdit, 6, 1, 1, 3);
  auto* derate = Caption(page, zt_noop("Leistungs-Derating bei Uin>Umppmax:"));
  derate->setWordWrap(true);
  g->addWidget(derate, 7, 0, 1, 4);
  g->addWidget(PderateEdit, 8, 1);
  g->addWidget(Caption(page, zt_noop("[% von Pmax]")), 8, 2, 1, 2);
  g->addWidget(SOABtn, 9, 0, 1, 2, Qt::AlignLeft);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  g->setRowStretch(10, 1);
  return page;
}

QWidget* TPresetPanel::BuildCircuitPage() {
  auto* page = new QWidget(this);
  auto* g = new QGridLayout(page);
  g->setVerticalSpacing(3);
  g->setContentsMargins(3, 3, 3, 3);
  // The upper limit of 255 lets ReadInto cast the number to uint8_t without loss, and the lower
  // limit of 2 ensures a voltage entry above entry 0.
  NrOfVoltageLevelsEdit = new TFloatEdit(2, 255, 0, page);
  NrOfVoltageLevelsEdit->setObjectName(QStringLiteral("NrOfVoltageLevelsEdit"));
  NumberOfPhasesEdit = new QComboBox(page);
  NumberOfPhasesEdit->setObjectName(QStringLiteral("NumberOfPhasesEdit"));
  // Entry 0 means one phase and entry 1 three phases; SetHeaders fills in the texts.
  NumberOfPhasesEdit->addItems({QString(), QString()});
  // As wide as the texts of the current language.
  NumberOfPhasesEdit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  AutoCalcACInductorCheckbox = new QCheckBox(page);
  AutoCalcACInductorCheckbox->setObjectName(QStringLiteral("AutoCalcACInductorCheckbox"));
  BindText(AutoCalcACInductorCheckbox, "AC-Induktivitäten automatisch berechnen");
  AutoCalcDCInductorCheckbox = new QCheckBox(page);
  AutoCalcDCInductorCheckbox->setObjectName(QStringLiteral("AutoCalcDCInductorCheckbox"));
  BindText(AutoCalcDCInductorCheckbox, "DC-Induktivitäten automatisch berechnen");
  VoltageLevelGrid = new TStringGrid(2, page);
  VoltageLevelGrid->setObjectName(QStringLiteral("VoltageLevelGrid"));
  VoltageLevelGrid->setColumnWidth(0, 70);
  VoltageLevelGrid->horizontalHeader()->setStretchLastSection(true);
  g->addWidget(Caption(page, zt_noop("Levelzahl:")), 0, 0);
  g->addWidget(NrOfVoltageLevelsEdit, 0, 1);
  g->addWidget(Caption(page, zt_noop("AC-Phasen:")), 1, 0);
  g->addWidget(NumberOfPhasesEdit, 1, 1);
  g->addWidget(AutoCalcACInductorCheckbox, 2, 0, 1, 3);
  g->addWidget(AutoCalcDCInductorCheckbox, 3, 0, 1, 3);
  g->addWidget(VoltageLevelGrid, 4, 0, 1, 3);
  g->setColumnStretch(2, 1);
  g->setRowStretch(4, 1);
  return page;
}

QWidget* TPresetPanel::BuildDCDCPage() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  DCDCGrid = new TStringGrid(DCDCColumns, page);
  DCDCGrid->setObjectName(QStringLiteral("DCDCGrid"));
  // Listed in the order of DCDCColumn; a new column needs a width here too.
  const int widths[DCDCColumns] = {24, 80, 80, 70, 70, 70, 80, 120};
  for (int c = 0; c < DCDCColumns; ++c) DCDCGrid->setColumnWidth(c, widths[c]);
  // A child of the viewport, so that the cell rectangle from visualRect can be used as its
  // geometry without conversion.
  BoostSelectBox = new QComboBox(DCDCGrid->viewport());
  BoostSelectBox->setObjectName(QStringLiteral("BoostSelectBox"));
  for (int i = 0; i < 8; ++i) BoostSelectBox->addItem(QString());
  BoostSelectBox->hide();
  // The panel's eventFilter sees Tab presses and the loss of focus, and closes the list on the
  // latter.
  BoostSelectBox->installEventFilter(this);
  auto* h = new QVBoxLayout;
  h->setSpacing(2);
  AddDCDCConverterBtn = new QPushButton(page);
  AddDCDCConverterBtn->setObjectName(QStringLiteral("AddDCDCConverterBtn"));
  BindText(AddDCDCConverterBtn, "Neuen DCDC-Konverter hinzufügen");
  RemoveDCDCConverterBtn = new QPushButton(page);
  RemoveDCDCConverterBtn->setObjectName(QStringLiteral("RemoveDCDCConverterBtn"));
  BindText(RemoveDCDCConverterBtn, "Letzten DCDC-Konverter entfernen");
  h->addWidget(AddDCDCConverterBtn);
  h->addWidget(RemoveDCDCConverterBtn);
  v->addWidget(DCDCGrid, 1);
  v->addLayout(h);
  return page;
}

QWidget* TPresetPanel::BuildVariablesPage() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  VariableGrid = new TStringGrid(3, page);
  VariableGrid->setObjectName(QStringLiteral("VariableGrid"));
  // Fixed at eight rows, the number that ShowCircuit and ReadInto walk through.
  VariableGrid->setRowCount(8);
  VariableGrid->setColumnWidth(0, 50);
  VariableGrid->setColumnWidth(1, 140);
  VariableGrid->horizontalHeader()->setStretchLastSection(true);
  v->addWidget(VariableGrid);
  return page;
}

// Also fills the entries of the two combo boxes. They are changed in place, so the current
// selections stay.
void TPresetPanel::SetHeaders() {
  DCDCGrid->SetHeaders({QStringLiteral("#"), qzt("Name"), QStringLiteral("Typ"), QStringLiteral("Pdc# [W]"),
                        QStringLiteral("Uin# [V]"), QStringLiteral("Uout# [V]"), QStringLiteral("fsw_dc# [Hz]"),
                        QStringLiteral("Ldc# [H]")});
  VoltageLevelGrid->SetHeaders({qzt("Spannung"), qzt("Wert")});
  VariableGrid->SetHeaders({qzt("Name"), qzt("Beschreibung"), qzt("Wert")});
  NumberOfPhasesEdit->setItemText(0, qzt("1-Phasen-System"));
  NumberOfPhasesEdit->setItemText(1, qzt("3-Phasen-System"));
  for (int i = 0; i < 8; ++i) BoostSelectBox->setItemText(i, qzt(kDCDCTypeCaptions[i]));
}

void TPresetPanel::Retranslate() {
  RetranslateBound(this);
  SetHeaders();
  // The calculators keep texts of their own that the calls above don't renew.
  Tools->Retranslate();
}

void TPresetPanel::ConnectInputs() {
  // One handler serves all the circuit inputs, because ReadInto reads the whole panel whichever
  // field was changed.
  auto change = Command([this] { main_.UinEditChange(); });
  for (TFloatEdit* e : {UinEdit, UoutrmsEdit, PoutEdit, cosphiEdit, CurrentRippelACEdit, SwitchFrequencyACEdit,
                        UinminEdit, UinmaxEdit, IinMaxEdit, UmppmaxEdit, PderateEdit, NrOfVoltageLevelsEdit})
    connect(e, &QDoubleSpinBox::valueChanged, this, change);
  connect(NumberOfPhasesEdit, &QComboBox::currentIndexChanged, this, change);
  for (QCheckBox* c : {KapazitiveBlindleistungCheckbox, AutoCalcACInductorCheckbox, AutoCalcDCInductorCheckbox})
    connect(c, &QCheckBox::toggled, this, change);
  // Leaving the inductance edit or pressing Enter in it.
  connect(InductorACEdit, &QLineEdit::editingFinished, this, change);
  for (TStringGrid* g : {VoltageLevelGrid, DCDCGrid, VariableGrid}) {
    // Cell edits are taken over when the grid is left, or on Enter, and not at each keystroke.
    connect(g, &TStringGrid::Exited, this, change);
    connect(g, &TStringGrid::EnterReleased, this, Command([this] { DCDCGridKeyUp(); }));
  }
  connect(DCDCGrid, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int, int) { DCDCGridSelectCell(row, column); });
  // A click on the cell that is already current causes no currentCellChanged, so this opens the
  // type list again. The visibility test keeps it from opening twice when the click did change the
  // cell.
  connect(DCDCGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (column == ColType && !BoostSelectBox->isVisible() && !main_.GUIUpdate) ShowTypeList(row);
  });
  // activated also comes when the entry already selected is picked. Moving the focus can close the
  // box through the event filter first; the explicit call then finds it hidden and returns.
  connect(BoostSelectBox, &QComboBox::activated, this, [this] {
    DCDCGrid->setFocus();
    BoostSelectBoxExit();
  });

  // activated comes only from the user's choice, so code that sets the index doesn't run
  // PresetBoxChange by accident.
  connect(PresetBox, &QComboBox::activated, this, Command([this] { PresetBoxChange(); }));
  connect(PresetAddBtn, &QToolButton::clicked, this, Command([this] { PresetAddBtnClick(); }));
  connect(PresetRemoveBtn, &QToolButton::clicked, this, Command([this] { PresetRemoveBtnClick(); }));
  connect(CopyPresetBtn, &QToolButton::clicked, this, Command([this] { CopyPresetBtnClick(); }));
  connect(PresetRenameBtn, &QToolButton::clicked, this, Command([this] { PresetRenameBtnClick(); }));
  connect(AddDCDCConverterBtn, &QPushButton::clicked, this, Command([this] { AddDCDCConverterBtnClick(); }));
  connect(RemoveDCDCConverterBtn, &QPushButton::clicked, this, Command([this] { RemoveDCDCConverterBtnClick(); }));
  connect(SOABtn, &QPushButton::clicked, this, [this] { main_.ShowView(operationareaform); });
}

// --------------------------------------------------------------- show

void TPresetPanel::ShowCircuit(const TCircuitData& c) {
  const char sep = UserDecimalSeparator();
  // A type list still open belongs to a row of the preset shown before and must not write into the
  // new one.
  BoostSelectBox->hide();

  // DC/DC stages; without one, a single empty row.
  if (c.DCDCs.empty()) {
    DCDCGrid->setRowCount(1);
    // The number and type columns get false as last argument, as in filled rows; the type is
    // picked from the list instead.
    for (int col = 0; col < DCDCColumns; ++col) DCDCGrid->SetCell(0, col, QString(), col != ColNumber && col != ColType);
  } else {
    DCDCGrid->setRowCount(static_cast<int>(c.DCDCs.size()));
    for (int r = 0; r < DCDCGrid->rowCount(); ++r) {
      const TDCDC& s = c.DCDCs[static_cast<size_t>(r)];
      DCDCGrid->SetCell(r, ColNumber, QString::number(r + 1), false);
      DCDCGrid->SetCell(r, ColName, Q(s.Description));
      DCDCGrid->SetCell(r, ColType, Q(s.DCDCType), false);
      DCDCGrid->SetCell(r, ColPdc, Q(s.Pdc));
      DCDCGrid->SetCell(r, ColUin, Q(s.Uin));
      DCDCGrid->SetCell(r, ColUout, Q(s.Uout));
      DCDCGrid->SetCell(r, ColFsw, Q(s.fsw_dc));
      DCDCGrid->SetCell(r, ColLdc, Q(s.Ldc));
    }
  }

  const TDCAC& a = c.DCAC;
  // Stored in W and shown in kW: 250000 appears as 250.
  PoutEdit->ShowValue(a.Pacmax / 1000);
  // A derived value, shown in a label and not read back by ReadInto.
  PacLbl->setText(Q(FormatEngineering(1, false, a.Pac, sep)) + QLatin1Char('W'));
  PderateEdit->ShowValue(a.Pderate);
  UinEdit->ShowValue(a.Uin);
  UinminEdit->ShowValue(a.Uinmin);
  UinmaxEdit->ShowValue(a.Uinmax);
  UmppmaxEdit->ShowValue(a.Umppmax);
  IinMaxEdit->ShowValue(a.Iinmax);
  UoutrmsEdit->ShowValue(a.Uac_rms);
  cosphiEdit->ShowValue(a.cosphi);
  KapazitiveBlindleistungCheckbox->setChecked(a.cosphi_cap);
  SwitchFrequencyACEdit->ShowValue(a.fsw_ac);
  CurrentRippelACEdit->ShowValue(a.rac);
  InductorACEdit->setText(Q(a.Lac));
  InductorACEdit->setCursorPosition(0);  // the start of the formula in view

  const TGeneral& g = c.General;
  NrOfVoltageLevelsEdit->ShowValue(g.NrOfVoltageLevels);
  // Any phase count other than 1 appears as the three-phase entry. The index is remembered so that
  // ReadInto changes the stored count only if the user picks another entry.
  shownPhasesItem_ = g.NrOfPhases == 1 ? 0 : 1;
  NumberOfPhasesEdit->setCurrentIndex(shownPhasesItem_);
  AutoCalcACInductorCheckbox->setChecked(g.AutoCalcACInductor);
  AutoCalcDCInductorCheckbox->setChecked(g.AutoCalcDCInductors);

  // Level voltages from entry 1 on (entry 0 is always "0").
  const int levels = g.LevelVoltages.empty() ? 0 : static_cast<int>(g.LevelVoltages.size()) - 1;
  // Three entries, as with 4 or 5 levels, give two rows, U[1] and U[2].
  VoltageLevelGrid->setRowCount(levels);
  for (int r = 0; r < levels; ++r) {
    VoltageLevelGrid->SetCell(r, 0, QStringLiteral("U[%1]").arg(r + 1), false);
    VoltageLevelGrid->SetCell(r, 1, Q(g.LevelVoltages[static_cast<size_t>(r) + 1]));
  }

  // User variables, always with a decimal comma.
  const char comma = main_.FormatSettings().DecimalSeparator;
  for (int r = 0; r < 8; ++r) {
    VariableGrid->SetCell(r, 0, QStringLiteral("var%1").arg(r + 1), false);
    VariableGrid->SetCell(r, 1, Q(g.VariablesNames[static_cast<size_t>(r)]));
    // The text is kept because it has fewer digits than the value. A stored 1/3 shows as
    // 0,33333333; without the comparison in ReadInto, reading it back would cut the stored number
    // to eight decimals.
    shownVariables_[static_cast<size_t>(r)] = Q(FormatFixed(g.Variables[static_cast<size_t>(r)], 15, 8, comma));
    VariableGrid->SetCell(r, 2, shownVariables_[static_cast<size_t>(r)]);
  }
  SetHeaders();
}

// --------------------------------------------------------------- read

void TPresetPanel::CommitGrids() {
  // Text in an open cell editor isn't part of the cell yet, so Cell() would still return the old
  // content.
  for (TStringGrid* g : {VoltageLevelGrid, DCDCGrid, VariableGrid}) g->CommitOpenEditor();
}

void TPresetPanel::ReadInto(TCircuitData& circuit) {
  // Has to come before any Cell() call below.
  CommitGrids();
  // A number typed but not yet confirmed counts as well.
  for (QAbstractSpinBox* e : findChildren<QAbstractSpinBox*>()) {
    // The calculators' inputs are no part of the preset.
    if (Tools->isAncestorOf(e)) continue;
    // interpretText may change the value and emit valueChanged, which would call UinEditChange
    // again in the middle of this reading.
    const QSignalBlocker block(e);
    e->interpretText();
  }
  // Changes go into a copy: if a variable can't be parsed, the exception leaves the caller's
  // circuit as it was.
  TCircuitData next = circuit;

  // An edit the user did not change leaves its field as stored.
  TDCAC& a = next.DCAC;
  const auto as = [](double v) { return v; };
  // Converts kW to W, so 250 becomes 250000. A power of 0 is stored as 1 W, so the stored maximum
  // is never zero after a change.
  PoutEdit->ReadChanged(a.Pacmax, [](double kw) { return kw > 0 ? kw * 1000 : 1.0; });
  PderateEdit->ReadChanged(a.Pderate, as);
  UinEdit->ReadChanged(a.Uin, as);
  UinminEdit->ReadChanged(a.Uinmin, as);
  UinmaxEdit->ReadChanged(a.Uinmax, as);
  UmppmaxEdit->ReadChanged(a.Umppmax, as);
  IinMaxEdit->ReadChanged(a.Iinmax, as);
  UoutrmsEdit->ReadChanged(a.Uac_rms, as);
  cosphiEdit->ReadChanged(a.cosphi, as);
  SwitchFrequencyACEdit->ReadChanged(a.fsw_ac, as);
  CurrentRippelACEdit->ReadChanged(a.rac, as);
  a.Lac = S(InductorACEdit->text());
  a.cosphi_cap = KapazitiveBlindleistungCheckbox->isChecked();

  TGeneral& g = next.General;
  // Remembered for the resizing of the level voltages below.
  const bool levelsChanged = NrOfVoltageLevelsEdit->Modified();
  NrOfVoltageLevelsEdit->ReadChanged(g.NrOfVoltageLevels, [](double n) { return static_cast<uint8_t>(n); });
  // Compared with the entry shown, so a stored count that is neither 1 nor 3 survives until the
  // user chooses.
  if (NumberOfPhasesEdit->currentIndex() != shownPhasesItem_)
    g.NrOfPhases = NumberOfPhasesEdit->currentIndex() == 0 ? 1 : 3;
  g.AutoCalcACInductor = AutoCalcACInductorCheckbox->isChecked();
  g.AutoCalcDCInductors = AutoCalcDCInductorCheckbox->isChecked();

  // Level voltages: n levels have n/2 + 1 entries (n odd: (n-1)/2 + 1). The
  // list is resized only when the level count was changed; otherwise it keeps
  // every entry as stored.
  if (levelsChanged) {
    // 2 and 3 levels give 2 entries, 4 and 5 give 3, 255 gives 128. Going from 3 to 5 levels keeps
    // U[1] and adds an empty U[2].
    g.LevelVoltages.resize(static_cast<size_t>(g.NrOfVoltageLevels / 2 + 1));
    g.LevelVoltages[0] = "0";
  }
  const size_t length = g.LevelVoltages.size();
  for (int r = 0; r < VoltageLevelGrid->rowCount(); ++r) {
    const size_t entry = static_cast<size_t>(r) + 1;
    // The grid still has the rows of the old level count. After a change from 5 to 3 levels its
    // second row has no entry left and is dropped.
    if (entry < length) g.LevelVoltages[entry] = S(VoltageLevelGrid->Cell(r, 1));
  }

  // User variables: every value must be a number with a decimal comma.
  const char comma = main_.FormatSettings().DecimalSeparator;
  const std::string seps(1, comma);
  for (int r = 0; r < 8; ++r) {
    const QString text = VariableGrid->Cell(r, 2);
    g.VariablesNames[static_cast<size_t>(r)] = S(VariableGrid->Cell(r, 1));
    // The text as shown keeps the stored value (shown with 8 decimals).
    if (text == shownVariables_[static_cast<size_t>(r)]) continue;
    // The comma is the one decimal separator handed over; the user's own separator isn't used for
    // variables.
    const auto value = ParseFloat(S(text), seps);
    // Infinity and NaN are refused too. The message counts from 1, like the names var1 to var8 in
    // the grid.
    if (!value || !std::isfinite(*value))
      throw ConversionError(zt("Der Wert von var") + std::to_string(r + 1) + zt(" ist keine Zahl mit Dezimalkomma: ") +
                            "\"" + S(text) + "\"");
    g.Variables[static_cast<size_t>(r)] = *value;
  }

  // DC/DC stages. The single empty row of a preset without stages stays no stage.
  int rows = DCDCGrid->rowCount();
  // Only a preset without stages can show such a placeholder row. Text in any column from the name
  // on, the type included, turns it into a real stage.
  if (circuit.DCDCs.empty() && rows == 1) {
    bool empty = true;
    for (int col = ColName; col < DCDCColumns; ++col) empty = empty && DCDCGrid->Cell(0, col).isEmpty();
    if (empty) rows = 0;
  }
  std::vector<int> badTypes;
  // Stages are matched by position, so existing ones keep their ID and the fields the grid doesn't
  // show. With 2 stored stages and 3 rows, the third is created; surplus stages are cut from the
  // end.
  const size_t kept = std::min(next.DCDCs.size(), static_cast<size_t>(rows));
  next.DCDCs.resize(kept);
  while (next.DCDCs.size() < static_cast<size_t>(rows)) {
    TDCDC s;
    // A stage added here needs an ID of its own, while the kept ones must not get a new one.
    s.ID = Guid::New();
    next.DCDCs.push_back(s);
  }
  for (int r = 0; r < rows; ++r) {
    TDCDC& s = next.DCDCs[static_cast<size_t>(r)];
    s.Description = S(DCDCGrid->Cell(r, ColName));
    const QString type = DCDCGrid->Cell(r, ColType);
    // An unknown type doesn't stop the reading: the stage keeps its previous type, its other
    // columns are still taken over, and the row is reported at the end.
    if (AcceptedType(type)) s.DCDCType = S(type);
    else badTypes.push_back(r + 1);
    s.Pdc = S(DCDCGrid->Cell(r, ColPdc));
    s.Uin = S(DCDCGrid->Cell(r, ColUin));
    s.Uout = S(DCDCGrid->Cell(r, ColUout));
    s.fsw_dc = S(DCDCGrid->Cell(r, ColFsw));
    s.Ldc = S(DCDCGrid->Cell(r, ColLdc));
  }

  // Taken over before the messages, so events handled while a message box is open already find the
  // complete circuit.
  circuit = std::move(next);
  for (int row : badTypes)
    Prompts().ShowMessage(
        qzt("Derzeit wird \"Buck\", \"Boost\", \"Bipolar\" oder \"DualX\" als DC/DC-Typ unterstützt. Bitte den Wert für "
            "DCDC-Konverter #") +
        QString::number(row) + qzt(" korrigieren."));
}

// ------------------------------------------------------------ commands

int TPresetPanel::CurrentIndex() const {
  const int i = PresetBox->currentIndex();
  // Returns -1 both without a selection and when the box points past the engine's list, so callers
  // need just one test before indexing.
  return i >= 0 && i < static_cast<int>(Engine().CircuitData.size()) ? i : -1;
}

void TPresetPanel::PresetAddBtnClick() {
  AddCircuitPreset();
  // Written before it is read, so the reading finds the new preset's values in the edits and not
  // those displayed before. The second writing shows the state after the reading.
  main_.WriteCircuitToGUI();
  main_.ReadCircuitFromGUI();
  main_.WriteCircuitToGUI();
}

// Runs after the user's choice and is called directly by code that selects a preset, such as the
// copy and the import.
void TPresetPanel::PresetBoxChange() {
  main_.WriteCircuitToGUI();
  // The device panel and the tree show the setups of the new preset.
  main_.UpdateSelectionControls();
  main_.DeviceTreePanel->RepaintTree();
}

void TPresetPanel::CopyPresetBtnClick() {
  const int i = CurrentIndex();
  if (i < 0) return;
  auto& list = Engine().CircuitData;
  TCircuitData copy;
  const TCircuitData& source = list[static_cast<size_t>(i)];
  CopyCircuitData(source, copy, false);
  // Same inputs, same derived values: the copy shows them before its next derivation.
  copy.DCAC.Pac = source.DCAC.Pac;
  // Relies on the copy having no more stages than the source, in the same order.
  for (size_t k = 0; k < copy.DCDCs.size(); ++k)
    copy.DCDCs[k].DiscontinuousCurrentModeEnabled = source.DCDCs[k].DiscontinuousCurrentModeEnabled;
  copy.Description += zt(" (Kopie)");
  // The list may move its elements while growing, so source must not be used from here on.
  list.push_back(std::move(copy));
  Host().PresetBoxAdd(list.back().Description);
  // The copy is the last entry in both the box and the list, so the last index selects it.
  Host().PresetBoxSetItemIndex(Host().PresetBoxCount() - 1);
  PresetBoxChange();
}

void TPresetPanel::PresetRenameBtnClick() {
  const int i = CurrentIndex();
  if (i < 0) return;
  TCircuitData& c = Engine().CircuitData[static_cast<size_t>(i)];
  const auto text = Prompts().InputQuery(
      qzt("Umbenennen"), qzt("Bitte geben Sie eine neue Bezeichnung für das Schaltungspreset ein..."), Q(c.Description));
  // Cancelling changes nothing; any text given is taken as it is, even one used by another preset.
  if (!text) return;
  c.Description = S(*text);
  // The box holds its own copy of the name and has to be changed along with the preset.
  Host().PresetBoxSetItem(i, c.Description);
  Host().PresetBoxSetItemIndex(i);
  main_.WriteCircuitToGUI();
}

void TPresetPanel::PresetRemoveBtnClick() {
  const int i = CurrentIndex();
  // The last remaining preset can't be removed.
  if (i < 0 || PresetBox->count() <= 1) return;
  DeleteCircuitPreset(i);
  Host().PresetBoxDelete(i);
  // The following preset moves up into the freed index. Of three presets, removing index 1 selects
  // the former third, now at 1; removing index 2 selects the new last one, also 1.
  Host().PresetBoxSetItemIndex(i < Host().PresetBoxCount() ? i : Host().PresetBoxCount() - 1);
  main_.WriteCircuitToGUI();
}

void TPresetPanel::AddDCDCConverterBtnClick() {
  const int i = CurrentIndex();
  if (i < 0) return;
  TCircuitData& c = Engine().CircuitData[static_cast<size_t>(i)];
  // Changes the engine's stage directly; the display is rewritten from it afterwards.
  c.DCDCs.push_back(NewDCDCStage());
  DCDCGrid->setRowCount(static_cast<int>(c.DCDCs.size()));
  main_.WriteCircuitToGUI();
}

void TPresetPanel::RemoveDCDCConverterBtnClick() {
  const int i = CurrentIndex();
  if (i < 0) return;
  TCircuitData& c = Engine().CircuitData[static_cast<size_t>(i)];
  // The button leaves at least one stage, so a preset with a single one stays unchanged.
  if (c.DCDCs.size() >= 2) c.DCDCs.pop_back();
  main_.WriteCircuitToGUI();
}

void TPresetPanel::DCDCGridKeyUp() {
  // Reading first saves what was typed; writing then shows the stored state, including a type that
  // was refused.
  main_.ReadCircuitFromGUI();
  main_.WriteCircuitToGUI();
}

void TPresetPanel::DCDCGridSelectCell(int row, int column) {
  // UinEditChange may move the current cell and so bring this method up again; selecting_ stops
  // that nesting. Cell changes made while the main window fills the panel are ignored as well.
  if (selecting_ || main_.GUIUpdate) return;
  selecting_ = true;
  // Takes over the input so far before the list opens, and the result tells whether that worked.
  // After a failure, such as a variable that isn't a number, no list appears over the message.
  const bool committed = RunCommand([this] { main_.UinEditChange(); });
  selecting_ = false;
  // The row is checked again because the takeover may have rewritten the grid with fewer rows.
  if (committed && column == ColType && row >= 0 && row < DCDCGrid->rowCount()) ShowTypeList(row);
}

void TPresetPanel::ShowTypeList(int row) {
  if (row < 0 || row >= DCDCGrid->rowCount()) return;
  // Remembered for BoostSelectBoxExit, as the grid's current cell may have moved by the time the
  // list closes.
  typeRow_ = row;
  const QString text = DCDCGrid->Cell(row, ColType);
  BoostSelectBox->setCurrentIndex(BoostSelectBox->findText(text, Qt::MatchExactly));
  BoostSelectBox->setGeometry(DCDCGrid->visualRect(DCDCGrid->model()->index(row, ColType)));
  BoostSelectBox->show();
  BoostSelectBox->raise();
  BoostSelectBox->setFocus();
  BoostSelectBox->showPopup();
}

void TPresetPanel::BoostSelectBoxExit() {
  // Closing can be asked for twice, by the activated signal and by the loss of focus; the second
  // call ends here.
  if (!BoostSelectBox->isVisible()) return;
  const int k = BoostSelectBox->currentIndex();
  // Hidden before the cell is written, so a focus event caused by the hiding finds nothing left to
  // do.
  BoostSelectBox->hide();
  // No selection, or a row that has gone meanwhile, leaves the grid as it is. Otherwise index 1
  // writes "Boost", for example. Just the cell changes here; the preset gets the type with the
  // next ReadInto.
  if (k >= 0 && k < 8 && typeRow_ >= 0 && typeRow_ < DCDCGrid->rowCount())
    DCDCGrid->SetCell(typeRow_, ColType, QLatin1String(kDCDCTypes[k]), false);
}

bool TPresetPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == BoostSelectBox) {
    if (event->type() == QEvent::KeyPress) {
      // Tab stays with the open cell editor.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Tab || key == Qt::Key_Backtab) return true;
    } else if (event->type() == QEvent::FocusOut) {
      // Opening the popup itself takes the focus from the box. Without this test the box would
      // close at the moment its list appears.
      if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) BoostSelectBoxExit();
    }
  }
  return QGroupBox::eventFilter(watched, event);
}
