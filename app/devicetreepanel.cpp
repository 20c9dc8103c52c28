/*
 * Builds the device tree with its command buttons and number fields, and keeps them in step with
 * the selected node. The constructor creates the model and view, then the buttons and fields, and
 * only then connects them, since the handlers use all of these. A selection change runs
 * UpdateSelectionControls, which goes from the node to its entry in Engine().Devices and to that
 * device's setup in the preset chosen in main_.PresetBox. Nodes refer to devices by index, so the
 * index is checked against the size of the list before it is used.
 */
#include "app/devicetreepanel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/qtext.h"

namespace {

// The button belongs to parent through Qt's object tree, so callers do not delete it. The tip is
// passed untranslated, wrapped in zt_noop by the callers, and BindTip attaches it.
QToolButton* CommandButton(QWidget* parent, const char* icon, const char* objectName, const char* tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(objectName));
  b->setIcon(ZIcon(icon));
  b->setIconSize(QSize(20, 20));
  b->setAutoRaise(true);
  BindTip(b, tip);
  return b;
}

QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// Unit signs are set as fixed text and not bound for translation. A unit that is a word, such as
// "Stk.", goes through Label instead.
QLabel* Unit(QWidget* parent, const QString& text) { return new QLabel(text, parent); }

// The limits and the number of decimals are fixed on creation; step is what one press of the arrow
// keys or spin buttons adds, and stays 1 unless the caller asks for a finer one.
TFloatEdit* NumberEdit(QWidget* parent, const char* name, double min, double max, int decimals, double step = 1) {
  auto* e = new TFloatEdit(min, max, decimals, parent);
  e->setObjectName(QLatin1String(name));
  e->setSingleStep(step);
  e->setAlignment(Qt::AlignRight);
  // Narrower than the widest value of the range allows, so the panel fits
  // beside the circuit panel.
  e->setMinimumWidth(50);
  return e;
}

}  // namespace

TDeviceTreePanel::TDeviceTreePanel(Tmainform& main, QWidget* parent) : QGroupBox(parent), main_(main) {
  setObjectName(QStringLiteral("DeviceTreePanel"));
  BindText(this, " Installierte Bauteile ");
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(5, 5, 5, 5);
  auto* top = new QHBoxLayout;

  // The model gets a function instead of a pointer, so each call yields the preset chosen at that
  // moment and a change of preset needs no new model.
  Model = new TDeviceTreeModel([this]() -> const TCircuitData* { return CurrentPreset(); }, this);
  VST = new QTreeView(this);
  VST->setObjectName(QStringLiteral("VST"));
  // Has to come before the connections below: setModel gives the view a new selection model, and a
  // connection made to the earlier one would no longer report anything.
  VST->setModel(Model);
  VST->setSelectionMode(QAbstractItemView::SingleSelection);
  VST->setSelectionBehavior(QAbstractItemView::SelectRows);
  VST->setAllColumnsShowFocus(true);
  VST->setAlternatingRowColors(true);
  // Lets the view measure one row and reuse its height, which holds only as long as all rows are
  // equally high.
  VST->setUniformRowHeights(true);
  VST->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A double click opens the editor through VSTDblClick, so it must not expand or collapse the
  // branch as well.
  VST->setExpandsOnDoubleClick(false);
  // With this policy the view emits customContextMenuRequested, which is connected below to open
  // AddDeviceMenu.
  VST->setContextMenuPolicy(Qt::CustomContextMenu);
  VST->header()->setStretchLastSection(false);
  VST->header()->setSectionsClickable(true);
  VST->header()->setSortIndicatorShown(false);
  VST->setColumnWidth(0, 150);
  VST->setColumnWidth(1, 100);
  VST->setColumnWidth(2, 100);
  VST->setColumnWidth(3, 64);
  VST->setColumnWidth(4, 52);
  // The stretch factor gives spare width to the tree; the command column beside it keeps its own
  // width.
  top->addWidget(VST, 1);
  // UpdateSelectionControls dereferences the buttons made here and the fields made by
  // BuildDevicePanel, so both must have run before the tree is first filled.
  top->addWidget(BuildCommands());
  v->addLayout(top, 1);
  v->addWidget(BuildDevicePanel());

  connect(VST->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { RunCommand([this] { UpdateSelectionControls(); }); });
  // The name columns are fitted to the rows shown, and expanding or collapsing a branch changes
  // which rows those are.
  connect(VST, &QTreeView::expanded, this, [this] { FitNameColumn(); });
  connect(VST, &QTreeView::collapsed, this, [this] { FitNameColumn(); });
  connect(VST, &QTreeView::doubleClicked, this, [this] { RunCommand([this] { VSTDblClick(); }); });
  // The view reports the position in coordinates of its viewport, so it is the viewport, not the
  // view, that maps it to the screen.
  connect(VST, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { AddDeviceMenu->popup(VST->viewport()->mapToGlobal(p)); });
  connect(VST->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // The same key for every column; a second click on a column turns the order.
    const auto current = Model->SortOrder();
    // Ascending holds for the first click, for a click on another column and while the model has
    // no order. Clicking column 2 twice gives ascending, then descending; a click on column 3
    // after that starts with ascending again.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (current && sortColumn_ == column)
      order = *current == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    VST->header()->setSortIndicatorShown(true);
    VST->header()->setSortIndicator(column, order);
    // The view's own sorting is not switched on, so moving the indicator sorts nothing by itself
    // and the model has to be told.
    Model->sort(column, order);
  });
  ConnectEdits();
  // The main window fills the tree once its preset list exists.
  RetranslateBound(this);
}

// Creates the two button groups and AddDeviceMenu, and connects each command to its click method
// through Command. The returned widget is a child of the panel; the caller only places it in a
// layout.
QWidget* TDeviceTreePanel::BuildCommands() {
  auto* column = new QWidget(this);
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);

  auto* devices = new QGroupBox(column);
  BindText(devices, " Halbleiter ");
  // Two buttons a row, so the panel fits the window's height.
  auto* dv = new QGridLayout(devices);
  dv->setContentsMargins(4, 4, 4, 4);
  dv->setSpacing(2);
  AddDeviceBtn = CommandButton(devices, "cmd_add", "AddDeviceBtn", zt_noop("Neues Bauteil hinzufügen..."));
  AddDeviceMenu = new QMenu(this);
  AddDeviceMenu->setObjectName(QStringLiteral("AddDeviceMenu"));
  IGBTAddItem = AddDeviceMenu->addAction(ImageListIcon(img::IGBT), QString());
  BindText(IGBTAddItem, "Neuer Schalter");
  MosfetAddItem = AddDeviceMenu->addAction(ImageListIcon(img::MOSFET), QString());
  BindText(MosfetAddItem, "Neuer MOSFET");
  // Hides the entry in both places that open this menu, the arrow of AddDeviceBtn and the context
  // menu of the tree.
  MosfetAddItem->setVisible(false);
  DiodeAddItem = AddDeviceMenu->addAction(ImageListIcon(img::Diode), QString());
  BindText(DiodeAddItem, "Neue Diode");
  ResistorAddItem = AddDeviceMenu->addAction(ImageListIcon(img::Resistor), QString());
  BindText(ResistorAddItem, "Neuer Widerstand");
  // Splits the button: its face emits clicked and runs AddDeviceBtnClick, while the arrow beside
  // it opens the menu.
  AddDeviceBtn->setPopupMode(QToolButton::MenuButtonPopup);
  AddDeviceBtn->setMenu(AddDeviceMenu);
  DeviceConfigBtn = CommandButton(devices, "cmd_edit", "DeviceConfigBtn", zt_noop("Bauteil bearbeiten"));
  DeviceCopyBtn = CommandButton(devices, "cmd_copy", "DeviceCopyBtn", zt_noop("Bauteil kopieren"));
  DeviceDeleteBtn = CommandButton(devices, "cmd_delete", "DeviceDeleteBtn", zt_noop("Bauteil löschen"));
  QToolButton* const deviceButtons[] = {AddDeviceBtn, DeviceConfigBtn, DeviceCopyBtn, DeviceDeleteBtn};
  // Row k / 2 and column k % 2 fill the grid row by row: DeviceCopyBtn, with k = 2, lands in row
  // 1, column 0.
  for (int k = 0; k < 4; ++k) dv->addWidget(deviceButtons[k], k / 2, k % 2);
  v->addWidget(devices);

  auto* fractions = new QGroupBox(column);
  BindText(fractions, " Verlustanteil ");
  auto* fv = new QGridLayout(fractions);
  fv->setContentsMargins(4, 4, 4, 4);
  fv->setSpacing(2);
  LossRelationAddBtn = CommandButton(fractions, "cmd_add", "LossRelationAddBtn",
                                     zt_noop("Neuen Verlustanteil für das aktuelle Bauteil hinzufügen"));
  LossRelationConfigBtn =
      CommandButton(fractions, "cmd_edit", "LossRelationConfigBtn", zt_noop("Verlustanteil bearbeiten"));
  LossFractionCopyBtn = CommandButton(fractions, "cmd_copy", "LossFractionCopyBtn", zt_noop("Verlustanteil kopieren"));
  LossRelationDeleteBtn =
      CommandButton(fractions, "cmd_delete", "LossRelationDeleteBtn", zt_noop("Verlustanteil löschen"));
  QToolButton* const fractionButtons[] = {LossRelationAddBtn, LossRelationConfigBtn, LossFractionCopyBtn,
                                          LossRelationDeleteBtn};
  for (int k = 0; k < 4; ++k) fv->addWidget(fractionButtons[k], k / 2, k % 2);
  v->addWidget(fractions);
  // Takes up the spare height, so both groups stay at the top.
  v->addStretch(1);

  connect(AddDeviceBtn, &QToolButton::clicked, this, Command([this] { AddDeviceBtnClick(); }));
  connect(IGBTAddItem, &QAction::triggered, this, Command([this] { IGBTAddBtnClick(); }));
  connect(MosfetAddItem, &QAction::triggered, this, Command([this] { MosfetAddBtnClick(); }));
  connect(DiodeAddItem, &QAction::triggered, this, Command([this] { DiodeAddBtnClick(); }));
  connect(ResistorAddItem, &QAction::triggered, this, Command([this] { NeuerWiderstand1Click(); }));
  connect(DeviceConfigBtn, &QToolButton::clicked, this, Command([this] { DeviceConfigBtnClick(); }));
  connect(DeviceCopyBtn, &QToolButton::clicked, this, Command([this] { DeviceCopyBtnClick(); }));
  connect(DeviceDeleteBtn, &QToolButton::clicked, this, Command([this] { DeviceDeleteBtnClick(); }));
  connect(LossRelationAddBtn, &QToolButton::clicked, this, Command([this] { LossRelationAddBtnClick(); }));
  connect(LossRelationConfigBtn, &QToolButton::clicked, this, Command([this] { LossRelationConfigBtnClick(); }));
  connect(LossFractionCopyBtn, &QToolButton::clicked, this, Command([this] { LossFractionCopyBtnClick(); }));
  connect(LossRelationDeleteBtn, &QToolButton::clicked, this, Command([this] { LossRelationDeleteBtnClick(); }));
  return column;
}

// Lays out the values of the device itself on the left and those of its setup in the current
// preset on the right. The fields stay without values here; UpdateSelectionControls fills them.
QWidget* TDeviceTreePanel::BuildDevicePanel() {
  auto* panel = new QWidget(this);
  auto* h = new QHBoxLayout(panel);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(4);

  auto* device = new QGroupBox(panel);
  BindText(device, " Halbleiterkonfiguration ");
  auto* dg = new QGridLayout(device);
  dg->setContentsMargins(5, 4, 5, 4);
  dg->setHorizontalSpacing(3);
  RgonEdit = NumberEdit(device, "RgonEdit", 0, 100, 2, 0.1);
  RgoffEdit = NumberEdit(device, "RgoffEdit", 0, 100, 2, 0.1);
  RgRecEdit = NumberEdit(device, "RgRecEdit", 0, 100, 2, 0.1);
  // This field works in A/µs, while the device stores dIf/dt a million times larger, in A/s. Code
  // that shows or writes the value has to convert it.
  difdtEdit = NumberEdit(device, "difdtEdit", 0.01, 1e6, 3, 0.1);
  // Wide enough for values such as "1000,5" or "600,25".
  difdtEdit->setMinimumWidth(difdtEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000,00")) +
                             difdtEdit->sizeHint().height() + 8);
  tjmaxEdit = NumberEdit(device, "tjmaxEdit", 0, 300, 0);
  lossmultiplicatoredit = NumberEdit(device, "lossmultiplicatoredit", 0, 65535, 0);
  const QString ohm = QStringLiteral("Ω");
  dg->addWidget(Label(device, zt_noop("RgOn:")), 0, 0);
  dg->addWidget(RgonEdit, 0, 1);
  dg->addWidget(Unit(device, ohm), 0, 2);
  dg->addWidget(Label(device, zt_noop("RgOff:")), 1, 0);
  dg->addWidget(RgoffEdit, 1, 1);
  dg->addWidget(Unit(device, ohm), 1, 2);
  dg->addWidget(Label(device, zt_noop("RgRec:")), 2, 0);
  dg->addWidget(RgRecEdit, 2, 1);
  dg->addWidget(Unit(device, ohm), 2, 2);
  dg->addWidget(Label(device, zt_noop("dIf/dt:")), 0, 3);
  dg->addWidget(difdtEdit, 0, 4);
  dg->addWidget(Unit(device, QStringLiteral("A/µs")), 0, 5);
  dg->addWidget(Label(device, zt_noop("Tj_max:")), 1, 3);
  dg->addWidget(tjmaxEdit, 1, 4);
  dg->addWidget(Unit(device, QStringLiteral("°C")), 1, 5);
  dg->addWidget(Label(device, zt_noop("Verlust-Multiplikator:")), 2, 3);
  dg->addWidget(lossmultiplicatoredit, 2, 4);
  dg->addWidget(Unit(device, QStringLiteral("x")), 2, 5);
  // Columns 1 and 4 hold the edits and share the spare width; labels and units keep theirs.
  dg->setColumnStretch(1, 1);
  dg->setColumnStretch(4, 1);
  dg->setColumnMinimumWidth(2, 20);
  // With the factor 2 of the setup group below, spare width is shared 3 to 2, roughly 300 and 200
  // of 500 pixels.
  h->addWidget(device, 3);

  auto* setup = new QGroupBox(panel);
  BindText(setup, " Preset-Parameter pro Bauteil ");
  auto* sg = new QGridLayout(setup);
  sg->setContentsMargins(5, 4, 5, 4);
  sg->setHorizontalSpacing(3);
  presetdevicelbl = new QLabel(setup);
  presetdevicelbl->setObjectName(QStringLiteral("presetdevicelbl"));
  QFont bold = presetdevicelbl->font();
  bold.setBold(true);
  presetdevicelbl->setFont(bold);
  // The lower limit is absolute zero in whole degrees Celsius.
  JunctionTemperatureEdit = NumberEdit(setup, "JunctionTemperatureEdit", -273, 300, 0);
  SerialChipsEdit = NumberEdit(setup, "SerialChipsEdit", 0, 65535, 0);
  // Unlike the serial count, which takes whole numbers only, the parallel count allows three
  // decimals, so 1.5 can be entered.
  ParallelChipsEdit = NumberEdit(setup, "ParallelChipsEdit", 0, 1e6, 3);
  sg->addWidget(presetdevicelbl, 0, 0, 1, 3);
  sg->addWidget(Label(setup, zt_noop("T_Device:")), 1, 0);
  sg->addWidget(JunctionTemperatureEdit, 1, 1);
  sg->addWidget(Unit(setup, QStringLiteral("°C")), 1, 2);
  sg->addWidget(Label(setup, zt_noop("Serielle Halbleiter:")), 2, 0);
  sg->addWidget(SerialChipsEdit, 2, 1);
  sg->addWidget(Label(setup, zt_noop("Stk.")), 2, 2);
  sg->addWidget(Label(setup, zt_noop("Parallele Chips:")), 3, 0);
  sg->addWidget(ParallelChipsEdit, 3, 1);
  sg->addWidget(Label(setup, zt_noop("Stk.")), 3, 2);
  sg->setColumnStretch(1, 1);
  h->addWidget(setup, 2);
  return panel;
}

// The model takes over the new language before the tree is rebuilt from it. The rebuild ends
// collapsed, so branches the user had opened are closed.
void TDeviceTreePanel::Retranslate() {
  RetranslateBound(this);
  Model->Retranslate();
  RebuildDeviceTree();
}

// ------------------------------------------------------------------- tree

TCircuitData* TDeviceTreePanel::CurrentPreset() const {
  // A missing PresetBox counts like a box without a selection: -1, and so nullptr. An index past
  // the end, such as 3 with three presets, gives nullptr too. The result points into the preset
  // list itself, so fetch it anew rather than keep it across changes to the list.
  const int i = main_.PresetBox ? main_.PresetBox->currentIndex() : -1;
  auto& presets = Engine().CircuitData;
  if (i < 0 || static_cast<size_t>(i) >= presets.size()) return nullptr;
  return &presets[static_cast<size_t>(i)];
}

QModelIndex TDeviceTreePanel::SelectedNode() const {
  // Single selection allows one row at most, so the first entry is the whole selection. The index
  // returned is that of column 0.
  const QModelIndexList rows = VST->selectionModel()->selectedRows(0);
  return rows.isEmpty() ? QModelIndex() : rows.front();
}

// Callers have to test the result for null, as there may be no selection.
const TDeviceNodeData* TDeviceTreePanel::SelectedData() const { return Model->Data(SelectedNode()); }

TDevice* TDeviceTreePanel::SelectedDevice() const {
  const TDeviceNodeData* n = SelectedData();
  if (!n || n->Kind != NodeDevice) return nullptr;
  auto& devices = Engine().Devices;
  // Catches an index past the end, such as 5 in a list of five. An index that now names a
  // different device would pass, so the tree has to be rebuilt after devices are removed or
  // reordered.
  if (n->DeviceIndex < 0 || static_cast<size_t>(n->DeviceIndex) >= devices.size()) return nullptr;
  return &devices[static_cast<size_t>(n->DeviceIndex)];
}

void TDeviceTreePanel::RebuildDeviceTree() {
  // Painting is held back until the tree is complete and collapsed, so the steps between do not
  // flicker.
  VST->setUpdatesEnabled(false);
  Model->Rebuild();
  VST->collapseAll();
  VST->setUpdatesEnabled(true);
  FitNameColumn();
  // Called directly instead of relying on selectionChanged, which a model reset does not emit.
  UpdateSelectionControls();
}

void TDeviceTreePanel::FitNameColumn() {
  // The name columns give the names shown the width they need (at least
  // their design widths); a tree too narrow for them scrolls.
  const int design[] = {150, 100};
  const int columns[] = {0, TDeviceTreeModel::ColName};
  for (int k = 0; k < 2; ++k) {
    // Fits the column to its contents first, then reads that width back and raises it to the
    // minimum. In column 0, a content width of 120 becomes 150, while 210 stays 210.
    VST->resizeColumnToContents(columns[k]);
    VST->setColumnWidth(columns[k], std::max(design[k], VST->columnWidth(columns[k])));
  }
}

void TDeviceTreePanel::RepaintTree() { VST->viewport()->update(); }

void TDeviceTreePanel::SelectNode(const QModelIndex& index) {
  if (!index.isValid()) return;
  VST->setFocus();
  // The Rows flag selects the whole row, which SelectedNode needs because selectedRows skips rows
  // that are only partly selected. The resulting selectionChanged also refreshes the controls.
  VST->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  VST->scrollTo(index);
}

void TDeviceTreePanel::UpdateSelectionControls() {
  // Held until the method returns, so it covers the ShowValue calls on both paths, the early
  // return included.
  GuiGuard guard(main_.GUIUpdate);
  const TDeviceNodeData* n = SelectedData();
  QWidget* const commands[] = {DeviceConfigBtn,       DeviceCopyBtn,       DeviceDeleteBtn,      LossRelationAddBtn,
                               LossRelationConfigBtn, LossFractionCopyBtn, LossRelationDeleteBtn};
  QWidget* const edits[] = {SerialChipsEdit, ParallelChipsEdit, JunctionTemperatureEdit, lossmultiplicatoredit,
                            tjmaxEdit,       RgonEdit,          RgoffEdit,               RgRecEdit,
                            difdtEdit};
  const auto& devices = Engine().Devices;
  // Loss-fraction nodes pass this test as well, since they carry the index of their device. They
  // show the device's values, but with the fields disabled.
  const bool valid = n && n->Kind != NodeRoot && n->DeviceIndex >= 0 &&
                     static_cast<size_t>(n->DeviceIndex) < devices.size();
  if (!valid) {
    for (QWidget* w : commands) w->setEnabled(false);
    for (QWidget* w : edits) w->setEnabled(false);
    // lossmultiplicatoredit and tjmaxEdit are not in this list; they are disabled but keep the
    // number last shown.
    for (TFloatEdit* e : {SerialChipsEdit, ParallelChipsEdit, JunctionTemperatureEdit, RgonEdit, RgoffEdit, RgRecEdit,
                          difdtEdit})
      e->ShowValue(0);
    return;
  }
  const TDevice& d = devices[static_cast<size_t>(n->DeviceIndex)];
  const bool device = n->Kind == NodeDevice;
  const bool fraction = n->Kind == NodeLossFraction;
  const bool isSwitch = d.DeviceType == DeviceIGBT || d.DeviceType == DeviceMOSFET;
  const bool isDiode = d.DeviceType == DeviceDiode;
  // The casts give the list one element type; with QToolButton and TFloatEdit pointers mixed, the
  // compiler could not deduce it.
  for (QWidget* w : {static_cast<QWidget*>(DeviceConfigBtn), static_cast<QWidget*>(DeviceCopyBtn),
                     static_cast<QWidget*>(DeviceDeleteBtn), static_cast<QWidget*>(LossRelationAddBtn),
                     static_cast<QWidget*>(JunctionTemperatureEdit), static_cast<QWidget*>(lossmultiplicatoredit),
                     static_cast<QWidget*>(tjmaxEdit)})
    w->setEnabled(device);
  // The chip counts apply to switches and diodes, the on and off resistors to switches, RgRec and
  // dIf/dt to diodes. A device of any other type leaves only T_Device, the loss multiplier and
  // Tj_max open for editing.
  SerialChipsEdit->setEnabled(device && (isSwitch || isDiode));
  ParallelChipsEdit->setEnabled(device && (isSwitch || isDiode));
  RgonEdit->setEnabled(device && isSwitch);
  RgoffEdit->setEnabled(device && isSwitch);
  RgRecEdit->setEnabled(device && isDiode);
  difdtEdit->setEnabled(device && isDiode);
  // Editing, copying and deleting need a loss-fraction node, while adding one needs the device
  // node and was enabled above.
  LossRelationConfigBtn->setEnabled(fraction);
  LossFractionCopyBtn->setEnabled(fraction);
  LossRelationDeleteBtn->setEnabled(fraction);

  // Showing the values leaves the preset as it is: a device without a setup
  // shows the defaults of a new one.
  TDeviceSetup setup;
  // Without a current preset, setup keeps the values of a newly made TDeviceSetup, and those are
  // shown.
  if (const TCircuitData* preset = CurrentPreset()) setup = LookupDeviceSetup(*preset, d);
  SerialChipsEdit->ShowValue(setup.UsedChipsInSerial);
  ParallelChipsEdit->ShowValue(setup.UsedChipsInParallel);
  JunctionTemperatureEdit->ShowValue(setup.JunctionTemperature);
  RgonEdit->ShowValue(d.GateOnResistor);
  RgoffEdit->ShowValue(d.GateOffResistor);
  RgRecEdit->ShowValue(d.GateRecResistor);
  // Converts A/s to A/µs: a stored 600250000 is shown as 600.25.
  difdtEdit->ShowValue(d.dIfdt / 1e6);
  lossmultiplicatoredit->ShowValue(d.lossmultiplicator);
  tjmaxEdit->ShowValue(d.MaxJunctionTemperature);
}

void TDeviceTreePanel::VSTSelectDevice(const Guid& ID) {
  const auto& devices = Engine().Devices;
  // The first node with a matching device wins and its Kind is not tested, so this relies on the
  // device's own node coming before its loss-fraction nodes. If no node matches, the selection
  // stays as it is.
  for (const QModelIndex& i : Model->InTreeOrder()) {
    const TDeviceNodeData* n = Model->Data(i);
    if (n->DeviceIndex < 0 || static_cast<size_t>(n->DeviceIndex) >= devices.size()) continue;
    if (!(devices[static_cast<size_t>(n->DeviceIndex)].ID == ID)) continue;
    // Opens the parent so that the row is visible, then the node itself so that its loss fractions
    // show.
    if (i.parent().isValid()) VST->expand(i.parent());
    VST->expand(i);
    SelectNode(i);
    return;
  }
}

// Goes through the buttons instead of calling the methods directly: click() does nothing on a
// disabled button, and otherwise takes the same path as a real click. Nodes of any other kind are
// ignored.
void TDeviceTreePanel::VSTDblClick() {
  const TDeviceNodeData* n = SelectedData();
  if (!n) return;
  if (n->Kind == NodeDevice) DeviceConfigBtn->click();
  else if (n->Kind == NodeLossFraction) LossRelationConfigBtn->click();
}
