/*
 * Builds the diode property editor: head pages for the general and thermal data, four tabs of loss
 * curves, a page of formulas, and the menus for database, import and export. Each curve tab
 * combines a specification of its captions and units with an adapter that names the matching list
 * and fields in TDevice. Commands change Device first; RefreshGUI then carries it into the
 * controls, UpdateControlStates settles selections and control states, and PaintTab draws the
 * current tab. The order of the tabs is shared knowledge between BuildFamilyTabs, PaintTab and the
 * coefficient export.
 */
#include "editors/diodeeditfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "datafiles/devicexml.h"
#include "datafiles/plecsfile.h"
#include "datafiles/xmlvalues.h"
#include "editors/curvefamilies.h"
#include "editors/curveimport.h"
#include "editors/curveview.h"
#include "editors/databasemenu.h"
#include "editors/deviceexchange.h"
#include "engine/devices.h"
#include "engine/host.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

// Starts as null, and the constructor does not set it.
TDiodeEditForm* DiodeEditForm = nullptr;

TDiodeEditForm::TDiodeEditForm(QWidget* parent)
    : TDeviceEditFormBase({DeviceFileKind::Diode, ExchangeEditor::Diode, DeviceDiode,
                           zt_noop("Die Datei „%1“ enthält keine Dioden-Daten."),
                           zt_noop("Die Datei „%1“ beschreibt kein Bauteil vom Typ Diode.")},
                          parent) {
  setObjectName(QStringLiteral("DiodeEditForm"));
  BindText(this, "Eigenschaften von Diode");
  resize(807, 570);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);
  auto* pages = new QVBoxLayout;
  body->addLayout(pages, 1);

  // The way back from the shared head pages into this form. The lambdas read members such as OKBtn
  // only when called, so these need not exist yet.
  DeviceEditHooks hooks;
  hooks.onDevice = [this](const std::function<void(TDevice&)>& change) { OnDevice(change); };
  hooks.ok = [this] { OKBtn->click(); };
  hooks.refresh = [this] {
    RefreshGUI();
    UpdateControlStates();
  };
  Head = BuildDeviceHeadPages(this, {zt_noop("Diodennennstrom"), zt_noop("Kommentar zu Dioden-Angaben und Verlustdaten:")},
                              hooks);
  // These members point to the same widgets as Head and only shorten access;
  // RefreshDeviceHeadPages fills them through Head.
  UpperPages = Head.UpperPages;
  DeviceManufacturerEdit = Head.DeviceManufacturerEdit;
  DeviceNameEdit = Head.DeviceNameEdit;
  DeviceBezeichnungEdit = Head.DeviceBezeichnungEdit;
  CurrentEdit = Head.CurrentEdit;
  VoltageEdit = Head.VoltageEdit;
  ChipCountEdit = Head.ChipCountEdit;
  ChipAreaEdit = Head.ChipAreaEdit;
  DeviceIDEdit = Head.DeviceIDEdit;
  Rth1Edit = Head.Rth1Edit;
  Rth2Edit = Head.Rth2Edit;
  Rth3Edit = Head.Rth3Edit;
  ZthGrid = Head.ZthGrid;
  ZthAddBtn = Head.ZthAddBtn;
  ZthRemoveBtn = Head.ZthRemoveBtn;
  commentonlossesdatamemo = Head.commentonlossesdatamemo;
  UpperPages->setFixedHeight(172);
  pages->addWidget(UpperPages);

  // The database, import and export buttons, each opening its menu.
  QWidget* headPage = UpperPages->widget(0);
  // Sets the menu member through the reference and attaches the menu to the button, which then
  // opens it without a click handler. The form is the parent of the menu.
  auto menuButton = [&](const char* name, const char* caption, const char* menuName, QMenu*& menu) {
    auto* b = new QPushButton(headPage);
    b->setObjectName(QString::fromLatin1(name));
    BindText(b, caption);
    menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(menuName));
    b->setMenu(menu);
    return b;
  };
  // Takes the handler as a member function pointer, so one connection fits all entries. The action
  // starts without text because BindText supplies the caption, and is returned for entries that
  // need a member.
  auto item = [this](QMenu* menu, const char* name, const char* caption, void (TDiodeEditForm::*handler)()) {
    QAction* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    BindText(a, caption);
    connect(a, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
    return a;
  };
  DatabaseBtn = menuButton("DatabaseBtn", "Datenbank...", "DatabaseMenu", DatabaseMenu);
  // Filled at each opening, so the menu reflects the folder as it is at that moment.
  connect(DatabaseMenu, &QMenu::aboutToShow, this, Command([this] { DatabaseMenuPopup(); }));
  importlossesdatabtn = menuButton("importlossesdatabtn", "Importieren...", "ImportMenu", ImportMenu);
  item(ImportMenu, "ImportausZephalonDatei1", "Import aus Zephalon-Datei...",
       &TDiodeEditForm::ImportausZephalonDatei1Click);
  item(ImportMenu, "ImportausQuorvelDatei1", "Import aus Quorvel-Datei...", &TDiodeEditForm::ImportausQuorvelDatei1Click);
  item(ImportMenu, "ImportausPLECSDatei1", "Import aus PLECS-Datei...", &TDiodeEditForm::ImportausPLECSDatei1Click);
  exportlossesdatabtn = menuButton("exportlossesdatabtn", "Exportieren...", "ExportMenu", ExportMenu);
  item(ExportMenu, "ExportinZephalonDatei1", "Export in Zephalon-Datei...", &TDiodeEditForm::ExportinZephalonDatei1Click);
  OverwriteDeviceFileItem = item(ExportMenu, "OverwriteDeviceFileItem", "Aktuelle Zephalon-Datei überschreiben...",
                                 &TDiodeEditForm::OverwriteDeviceFileClick);
  ExportMenu->addSeparator();
  item(ExportMenu, "ExportinPLECSDatei1", "Export in PLECS-Datei...", &TDiodeEditForm::ExportinPLECSDatei1Click);
  item(ExportMenu, "ExportinCSVDatei1", "Export in CSV-Datei...", &TDiodeEditForm::ExportinCSVDatei1Click);
  ExportMenu->addSeparator();
  item(ExportMenu, "ExportCoefficientsBtn", "Kopiere Koeffizienten der orangenen Kurve in Zwischenablage",
       &TDiodeEditForm::ExportCoefficientsBtnClick);
  item(ExportMenu, "ExportAsMetafileBtn", "Graph als Bild exportieren...", &TDiodeEditForm::ExportAsMetafileBtnClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(DatabaseBtn);
  buttons->addWidget(importlossesdatabtn);
  buttons->addWidget(exportlossesdatabtn);
  Head.HeadGrid->addLayout(buttons, 4, 0, 1, 4);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  pages->addWidget(PageControl, 1);
  BuildFamilyTabs();
  // Connected after the curve tabs are added: the first page added becomes current and would
  // otherwise ask for a graph before the view options below exist.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PaintGraph(); });

  body->addWidget(BuildCurveViewOptions(this, Options, 125, "V / A", [this] { PaintGraph(); }));

  BuildBottomBar(outer);
}

TDiodeEditForm::~TDiodeEditForm() = default;

// Describes the four curve families and creates their tabs. Fixed texts are stored in German
// behind zt_noop, while headings given as lambdas are translated at each call and can follow the
// chosen unit.
void TDiodeEditForm::BuildFamilyTabs() {
  auto energyHeading = [this] {
    // The null test allows the heading to be asked for while the checkbox does not exist yet.
    return qzt(UseMicroJoule && UseMicroJoule->isChecked() ? "Erec [µJ]" : "Erec [mJ]");
  };
  // Heading and factor both depend on the unit at the time of the call, so a switch between mJ and
  // µJ needs no new specification.
  auto energyFactor = [this] { return EnergyFactor(); };
  const char* scaleHint = zt_noop("Vorhandene Verlustdaten mit Temperaturabhängigkeit zu neuem Datensatz verrechnen");
  const char* importHint = zt_noop("Verlustdaten importieren");

  CurveFamilySpec conduction;
  conduction.prefix = "Conduction";
  conduction.xHeading = zt_noop("If [A]");
  conduction.yHeading = [] { return qzt("Uf [V]"); };
  conduction.uniqueOnEdit = true;
  conduction.importHint = importHint;
  conduction.scaleCaption = zt_noop("Uf(Tj) auswerten...");
  conduction.scaleHint = scaleHint;
  BuildConductionTab(conduction);

  CurveFamilySpec rec;
  rec.prefix = "SwitchRec";
  rec.xHeading = zt_noop("If [A]");
  rec.yHeading = energyHeading;
  rec.yFactor = energyFactor;
  rec.ruleB = true;
  // A record holds several curves, told apart by voltage. This goes with SubSetCurveFamily below,
  // which gets Voltages as the key, Currents as x and Erec as y.
  rec.hasSubSets = true;
  rec.uniqueOnEdit = true;
  rec.subUnit = "V";
  rec.subBoxHint = zt_noop("Dioden-Sperr-Spannung");
  rec.subCaption = zt_noop("Spannung");
  rec.subAddPrompt = zt_noop("Bitte geben Sie eine Kommutierungsspannung für diese Verlustdaten an...");
  rec.subEditPrompt = zt_noop("Bitte geben Sie eine neue Spannung für die aktuellen Verlustdaten an...");
  rec.subDefault = "600";
  rec.subEditHint = zt_noop("Aktuelle Spannung ändern");
  rec.importHint = importHint;
  rec.scaleCaption = zt_noop("Erec(Tj) auswerten...");
  rec.scaleHint = scaleHint;
  // Describes the edit for the value that belongs to the whole record; the CurveField list of the
  // adapter names the field behind it.
  rec.fields = {{"SwitchRecGateOnResistorEdit", zt_noop("R_GateOn:"), "Ω", zt_noop("Einschaltwiderstand"), 2, 0.1, 0, 1e6}};
  SwitchRecTab = new TCurveFamilyTab(
      rec,
      std::make_unique<SubSetCurveFamily<TSwitchingRecLosses>>(
          Device, &TDevice::SwitchingRecLosses, &TSwitchingRecLosses::Voltages, &TSwitchingRecLosses::Currents,
          &TSwitchingRecLosses::Erec,
          std::vector<CurveField<TSwitchingRecLosses>>{DoubleCurveField(&TSwitchingRecLosses::GateOnResistor)}),
      *this, ViewState, PageControl);

  // Has no sub-sets: a record is one curve over the gate resistance, so SingleCurveFamily is used,
  // and voltage and current are plain fields of the record.
  CurveFamilySpec rg;
  rg.prefix = "SwitchRecRg";
  rg.xHeading = zt_noop("Rg [Ω]");
  rg.yHeading = energyHeading;
  rg.yFactor = energyFactor;
  rg.uniqueOnEdit = true;
  rg.importHint = importHint;
  rg.scaleCaption = zt_noop("Erec(Tj) auswerten...");
  rg.scaleHint = scaleHint;
  // The edits stand in the same order as the CurveField list below, voltage before current; a new
  // field has to go into both lists at the same place. The limit 65535 is the largest value of an
  // unsigned 16-bit word.
  rg.fields = {{"SwitchRecRgVoltageEdit", zt_noop("U_CE:"), "V", zt_noop("Kommutierungsspannung für aktuelle Werte"), 0, 1,
                0, 65535},
               {"SwitchRecRgCurrentEdit", zt_noop("Kollektorstrom:"), "A", zt_noop("Kollektorstrom für aktuellen Datensatz"),
                0, 1, 0, 65535}};
  SwitchRecRgTab = new TCurveFamilyTab(
      rg,
      std::make_unique<SingleCurveFamily<TSwitchingRecRgLosses>>(
          Device, &TDevice::SwitchingRecRgLosses, &TSwitchingRecRgLosses::Resistors, &TSwitchingRecRgLosses::Erec,
          std::vector<CurveField<TSwitchingRecRgLosses>>{WordCurveField(&TSwitchingRecRgLosses::Voltage),
                                                         WordCurveField(&TSwitchingRecRgLosses::Current)}),
      *this, ViewState, PageControl);

  CurveFamilySpec qrr;
  qrr.prefix = "Qrr";
  qrr.xHeading = zt_noop("dIfdt [A/µs]");
  qrr.yHeading = [] { return qzt("Qrr [µC]"); };
  // The factors lead from stored to displayed values: 1e9 A/s appears as 1000 A/µs and 2e-6 C as 2
  // µC.
  qrr.xFactor = [] { return 1e-6; };
  qrr.yFactor = [] { return 1e6; };
  qrr.ruleB = true;
  qrr.hasSubSets = true;
  qrr.uniqueOnEdit = true;
  qrr.subUnit = "A";
  qrr.subBoxHint = zt_noop("Dioden-Strom");
  qrr.subCaption = zt_noop("Strom");
  qrr.subAddPrompt = zt_noop("Bitte geben Sie einen Diodenstrom für diese Verlustdaten an...");
  qrr.subEditPrompt = zt_noop("Bitte geben Sie einen neue Vorwärtsstrom für die aktuellen Verlustdaten an...");
  qrr.subDefault = "100";
  qrr.subEditHint = zt_noop("Aktuellen Strom ändern");
  qrr.importHint = importHint;
  qrr.scaleCaption = zt_noop("Qrr(Tj) auswerten...");
  qrr.scaleHint = scaleHint;
  qrr.fields = {{"QrrVoltageEdit", zt_noop("U_R:"), "V", zt_noop("Kommutierungsspannung für aktuelle Werte"), 0, 1, 0, 65535}};
  QrrTab = new TCurveFamilyTab(
      qrr,
      std::make_unique<SubSetCurveFamily<TSwitchingReverseRecoveryCharges>>(
          Device, &TDevice::SwitchingReverseRecoveryCharges, &TSwitchingReverseRecoveryCharges::Currents,
          &TSwitchingReverseRecoveryCharges::dIfdt, &TSwitchingReverseRecoveryCharges::Qrr,
          std::vector<CurveField<TSwitchingReverseRecoveryCharges>>{
              WordCurveField(&TSwitchingReverseRecoveryCharges::Voltage)}),
      *this, ViewState, PageControl);

  const char* titles[] = {zt_noop("Uf(If)"), zt_noop("Erec(If)"), zt_noop("Erec(Rg)"), zt_noop("Qrr(dIfdt)")};
  // The position in this array becomes the page index. PaintTab and ExportCoefficientsBtnClick
  // rely on it, so a new order has to be followed there and in `titles`.
  TCurveFamilyTab* tabs[] = {ConductionTab, SwitchRecTab, SwitchRecRgTab, QrrTab};
  for (int i = 0; i < 4; ++i) {
    PageControl->addTab(tabs[i], QString());
    BindTab(PageControl, i, titles[i]);
    // The lambdas capture this copy of the pointer, since the array is gone by the time they run.
    TCurveFamilyTab* tab = tabs[i];
    // All tabs share ViewState and the points for the coefficient export, so a view that is not
    // current must not paint over them.
    tab->View->OnPaint = [this, tab] {
      if (tab == CurrentFamilyTab()) PaintTab(tab);
    };
    connect(tab, &TCurveFamilyTab::CoefficientClicked, this, Command([this] { CopyCoeffToGUI(); }));
    connect(tab, &TCurveFamilyTab::ImportRequested, this, Command([this, tab] { ImportClick(tab); }));
    connect(tab, &TCurveFamilyTab::ScaleRequested, this, Command([this, tab] { ScaleClick(tab); }));
  }
  Kit.SetPaintRoutine([this] { PaintNow(); });
  PageControl->addTab(
      BuildFormulasPage({
          {zt_noop("Berechnung des Spannungsabfalls über Strom:"), "U(I) = α · ln(β · I + 1) + γ · I"},
          {zt_noop("Berechnung der Schaltenergie über Strom:"), "E(I) = α + β · I + γ · I²"},
          {zt_noop("Berechnung der Schaltenergie über Gatewiderstand:"), "E(Rg) = α + β · Rg + γ · Rg²"},
          {zt_noop("Berechnung von Qrr:"), "Qrr(dIF/dt) = α + β · (dIF/dt) + γ · (dIF/dt)²"},
      }),
      QString());
  // The formulas come after the four curve tabs, hence index 4.
  BindTab(PageControl, 4, "Verwendete Formeln");
}

// Names the selected curve for the shared import and scaling functions. Any tab that is not one of
// the first three counts as Qrr, so only the four curve tabs may be passed. Families without rows
// get -1 as row.
CurveTarget TDiodeEditForm::Target(const TCurveFamilyTab* tab) const {
  const CurveFamily family = tab == ConductionTab   ? CurveFamily::Conduction
                             : tab == SwitchRecTab  ? CurveFamily::SwitchRec
                             : tab == SwitchRecRgTab ? CurveFamily::SwitchRecRg
                                                     : CurveFamily::Qrr;
  return {family, tab->SetIndex(), FamilyHasRows(family) ? tab->SubIndex() : -1};
}

void TDiodeEditForm::RefreshGUI() {
  if (!Device) return;
  // Marks the whole fill as an update by the program, so that change handlers can tell it from
  // input by the user; the mark ends with the scope, on every way out.
  GuiGuard guard(GUIUpdate);
  RefreshDeviceHeadPages(Head, *Device);
  // The checkbox stands for method 1; another method leaves it clear.
  UseAlternativeInterpolationMethodCheckbox->setChecked(Device->ConductionLossTrendlineMethod == 1);
  for (TCurveFamilyTab* tab : {ConductionTab, SwitchRecTab, SwitchRecRgTab, QrrTab}) tab->Refresh();
  PaintGraph();
}

// Runs in two passes: first each tab may choose a default selection, which calls for a refresh,
// and only when all selections are settled are the control states derived from them.
void TDiodeEditForm::UpdateControlStates() {
  if (!Device) return;
  for (TCurveFamilyTab* tab : {ConductionTab, SwitchRecTab, SwitchRecRgTab, QrrTab})
    if (tab->SelectDefault()) RefreshGUI();
  for (TCurveFamilyTab* tab : {ConductionTab, SwitchRecTab, SwitchRecRgTab, QrrTab}) tab->UpdateStates();
}

void TDiodeEditForm::PaintTab(TCurveFamilyTab* tab) {
  // A hidden view is skipped, so the shared view state keeps what the visible one has drawn.
  if (!Device || !tab->View->isVisible()) return;
  // Indexed by page position, so the order must match the tabs in BuildFamilyTabs.
  const CurveViewKind kinds[] = {CurveViewKind::DiodeConduction, CurveViewKind::Rec, CurveViewKind::RecRg,
                                 CurveViewKind::Qrr};
  CurveViewSettings o = ReadCurveViewSettings(Options, UseMicroJoule->isChecked(), tab->TemperatureBox);
  o.zoomScale = 0.8;  // room for the axis captions of the narrow view
  // The last argument is also what ExportCoefficientsBtnClick copies from, so the export refers to
  // the curve painted last.
  PaintCurveView(Kit, tab->View, tab->View->size(), Host().AntiAliasMode(), *Device, kinds[PageControl->indexOf(tab)],
                 o, ViewState, StuetzpunkteForCoeffExport);
}

void TDiodeEditForm::ImportPLECSFile(const std::string& path) {
  if (!Device) return;
  // The import works on a copy. If it throws, Device stays as it was, and whatever the import does
  // not set keeps its present value.
  TDevice scratch = *Device;
  ImportPLECSDiodeFile(path, scratch);
  TakeDevice(std::move(scratch));
}

namespace {

// Asks for a file, starting in the diode database folder. The filter arrives in German and is
// translated here; callers take an empty path as a cancelled choice and do nothing.
QString AskDiodeFile(const char* filter, const char* ext) {
  FileDialogSpec spec;
  spec.folder = QString::fromStdString(Host().DiodeDatabasePath());
  spec.filter = qzt(filter);
  spec.defaultExt = QString::fromLatin1(ext);
  return Prompts().OpenFileName(spec);
}

}  // namespace

void TDiodeEditForm::ImportausZephalonDatei1Click() {
  const QString path = AskDiodeFile(zt_noop("Zephalon Dioden-Daten (*.zpw)|*.zpw|Alle Dateien (*.*)|*.*"), "zpw");
  if (!path.isEmpty()) LoadDeviceFile(path.toStdString());
}

void TDiodeEditForm::ImportausQuorvelDatei1Click() {
  const QString path = AskDiodeFile(zt_noop("Quorvel Verlust-Export (*.qvx)|*.qvx|Alle Dateien (*.*)|*.*"), "qvx");
  if (!path.isEmpty()) ImportLossExportFile(path.toStdString());
}

void TDiodeEditForm::ExportCoefficientsBtnClick() {
  const int tab = PageControl->currentIndex();
  // Tab 0 uses the logarithmic voltage formula, tabs 1 to 3 the polynomials of second degree; the
  // formulas page has no curve to copy.
  const OrangeFit fit = tab == 0 ? OrangeFit::Conduction : tab <= 3 ? OrangeFit::Polynomial : OrangeFit::None;
  CopyOrangeCurveCoefficients(StuetzpunkteForCoeffExport, fit, Device ? Device->ConductionLossTrendlineMethod : 0,
                              Options.InterpolateTemperatureEdit->value(), Options.FittingCurveVoltageEdit->value());
}

void TDiodeEditForm::DatabaseMenuPopup() {
  FillDatabaseMenu(DatabaseMenu,
                   ListDatabaseFolder(QString::fromStdString(Host().DiodeDatabasePath()), QStringLiteral("zpw")),
                   ImageListIcon(img::DiodeFile), [this](const QString& path) { DatabaseMenuItemClick(path); });
}

// Copies coefficients for the current tab only and does nothing without a device or a current
// curve tab.
void TDiodeEditForm::CopyCoeffToGUI() {
  TCurveFamilyTab* tab = CurrentFamilyTab();
  if (!Device || !tab) return;
  // The flag can be true only on the conduction tab with method 0; on the energy and charge tabs
  // it is false whatever the method.
  CopyCurveCoefficients(*tab, tab == ConductionTab && Device->ConductionLossTrendlineMethod == 0);
}

// Imports from a datasheet into the selected curve. ValidCurve is tested first because Target
// passes on the tab's indices as they are. Only a changed curve leads to a recalculation, but the
// controls are refreshed in either case, with the states last because they depend on the refreshed
// selection.
void TDiodeEditForm::ImportClick(TCurveFamilyTab* tab) {
  if (!Device) return;
  if (tab->ValidCurve() && ImportCurveFromDatasheet(*Device, Target(tab)))
    RecalcAndRefresh();
  RefreshGUI();
  UpdateControlStates();
}

// Follows the same steps as ImportClick, but derives the curve from existing data through its
// temperature dependence.
void TDiodeEditForm::ScaleClick(TCurveFamilyTab* tab) {
  if (!Device) return;
  if (tab->ValidCurve() && ScaleCurveByTemperature(*Device, Target(tab)))
    RecalcAndRefresh();
  RefreshGUI();
  UpdateControlStates();
}

void TDiodeEditForm::OverwriteDeviceFileClick() {
  if (Device) OverwriteLastDeviceFile(LastPreConfigurationFile, *Device, DeviceFileKind::Diode);
}
