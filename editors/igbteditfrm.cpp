/*
 * Builds the property editor for a switch and keeps its controls, the curve tabs and the device
 * data in step. Typing in a head field goes through OnDevice straight into Device; RefreshGUI
 * carries the data the other way, and UpdateControlStates then settles selections and enabled
 * states. Five curve tabs each pair a description of their controls with an accessor to one loss
 * table of the device, and their page order is used as an index in painting and coefficient
 * export. PLECS data is read into a copy and reaches Device through TakeDevice, which first checks
 * that the curves have enough points.
 */
#include "editors/igbteditfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "datafiles/devicexml.h"
#include "datafiles/plecsfile.h"
#include "datafiles/xmlvalues.h"
#include "editors/curvefamilies.h"
#include "editors/curveimport.h"
#include "editors/curveview.h"
#include "editors/databasemenu.h"
#include "editors/deviceeditparts.h"
#include "editors/deviceexchange.h"
#include "engine/curves.h"
#include "engine/devices.h"
#include "engine/host.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

// Starts as null, and the constructor does not register the form here, so the pointer has to be
// assigned by whoever creates the form.
TIGBTEditForm* IGBTEditForm = nullptr;

namespace {

// QPlainTextEdit hands its text back with bare line feeds. Without this conversion a stored
// "a\r\nb" would never equal the memo's "a\nb", and the comparison in RefreshGUI would replace the
// text on every refresh.
QString CommentFromDevice(const std::string& s) {
  return QString::fromStdString(s).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

// The base class receives the device kind and the two messages for unsuitable files. The order
// below matters: the curve tabs are built before the option controls, and the bottom bar comes
// last, so callbacks created on the way must look up such controls when they run and not when they
// are created.
TIGBTEditForm::TIGBTEditForm(QWidget* parent)
    : TDeviceEditFormBase({DeviceFileKind::IGBT, ExchangeEditor::IGBT, DeviceIGBT,
                           zt_noop("Die Datei „%1“ enthält keine IGBT-Daten."),
                           zt_noop("Die Datei „%1“ beschreibt kein Bauteil vom Typ Schalter.")},
                          parent) {
  setObjectName(QStringLiteral("IGBTEditForm"));
  BindText(this, "Eigenschaften von Schalter");
  resize(807, 570);

  // The outer column stacks the body above the bottom bar; the body sets the two page controls
  // beside the view options. The stretch factor of 1 gives the body the extra height when the
  // window grows.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);
  auto* pages = new QVBoxLayout;
  body->addLayout(pages, 1);

  UpperPages = new QTabWidget(this);
  UpperPages->setObjectName(QStringLiteral("UpperPageControl"));
  // Captions are left empty in addTab because BindTab supplies them by index, so the indices below
  // must follow the order of these calls.
  UpperPages->addTab(BuildHeadTab(), QString());
  UpperPages->addTab(BuildThermalTab(), QString());
  UpperPages->addTab(BuildCommentTab(), QString());
  BindTab(UpperPages, 0, "Grundeinstellungen");
  BindTab(UpperPages, 1, "Thermische Einstellungen");
  BindTab(UpperPages, 2, "Kommentar");
  // The upper pages keep a fixed height, so resizing the window benefits the curve tabs below.
  UpperPages->setFixedHeight(180);
  pages->addWidget(UpperPages);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  pages->addWidget(PageControl, 1);
  BuildFamilyTabs();
  // Connected after the tabs are in place because QTabWidget already emits currentChanged when its
  // first page is added. At that moment the option controls that painting reads do not exist yet,
  // since BuildOptions runs further down.
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PaintGraph(); });

  body->addWidget(BuildOptions());

  BuildBottomBar(outer);
}

TIGBTEditForm::~TIGBTEditForm() = default;

// Lays out the head page in a grid: rows 0 to 3 hold caption and field pairs in two double
// columns, row 4 the file buttons across all four columns. Values are not filled in here but by
// RefreshGUI; the connections at the end carry edits back to the device.
QWidget* TIGBTEditForm::BuildHeadTab() {
  auto* w = new QWidget;
  auto* g = new QGridLayout(w);
  g->setContentsMargins(6, 6, 6, 6);
  DeviceManufacturerEdit = new QLineEdit(w);
  DeviceManufacturerEdit->setObjectName(QStringLiteral("DeviceManufacturerEdit"));
  DeviceNameEdit = new QLineEdit(w);
  DeviceNameEdit->setObjectName(QStringLiteral("DeviceNameEdit"));
  DeviceBezeichnungEdit = new QLineEdit(w);
  DeviceBezeichnungEdit->setObjectName(QStringLiteral("DeviceBezeichnungEdit"));
  g->addWidget(EditorCaption(zt_noop("Hersteller:"), w), 0, 0);
  g->addWidget(DeviceManufacturerEdit, 0, 1);
  g->addWidget(EditorCaption(zt_noop("Name:"), w), 1, 0);
  g->addWidget(DeviceNameEdit, 1, 1);
  g->addWidget(EditorCaption(zt_noop("Bezeichnung:"), w), 2, 0);
  g->addWidget(DeviceBezeichnungEdit, 2, 1);

  // The upper limit 65535 is the largest uint16_t, the type of the device fields behind the
  // whole-number edits. Raising it would make the cast in the word helper below wrap, for example
  // 65536 to 0.
  CurrentEdit = EditorWholeEdit("CurrentEdit", 0, 65535, "A", w);
  BindTip(CurrentEdit, "Kollektornennstromstrom");
  VoltageEdit = EditorWholeEdit("VoltageEdit", 0, 65535, "V", w);
  BindTip(VoltageEdit, "Maximale Nenn-Sperrspannung");
  // The lower limit is 1, so a device that stores 0 chips is displayed with 1, because a spin box
  // limits setValue to its range.
  ChipCountEdit = EditorWholeEdit("ChipCountEdit", 1, 65535, "", w);
  BindTip(ChipCountEdit, "Anzahl an parallelen Halbleiterchips pro Modul/Bauteil");
  ChipAreaEdit = EditorDecimalEdit("ChipAreaEdit", 6, 1, 0, 1e9, "mm²", w);
  BindTip(ChipAreaEdit, "Chipfläche in mm² für einen einzelnen Halbleiterchip");
  g->addWidget(EditorCaption(zt_noop("Strom:"), w), 0, 2);
  g->addWidget(CurrentEdit, 0, 3);
  g->addWidget(EditorCaption(zt_noop("Spannung:"), w), 1, 2);
  g->addWidget(VoltageEdit, 1, 3);
  g->addWidget(EditorCaption(zt_noop("Anzahl Chips:"), w), 2, 2);
  g->addWidget(ChipCountEdit, 2, 3);
  g->addWidget(EditorCaption(zt_noop("Chipfläche:"), w), 3, 2);
  g->addWidget(ChipAreaEdit, 3, 3);

  // The identification is display only: the edit is read-only and has no connection back to the
  // device.
  DeviceIDEdit = new QLineEdit(w);
  DeviceIDEdit->setObjectName(QStringLiteral("DeviceIDEdit"));
  DeviceIDEdit->setReadOnly(true);
  g->addWidget(EditorCaption(zt_noop("Bauteil-Identifikation:"), w), 3, 0);
  g->addWidget(DeviceIDEdit, 3, 1);
  // Row 5 holds no widget and soaks up spare height, which keeps the rows above packed together.
  g->setRowStretch(5, 1);
  g->setVerticalSpacing(4);
  g->setColumnStretch(1, 2);
  g->setColumnStretch(3, 1);

  // Device database, imports and exports.
  auto* files = new QHBoxLayout;
  files->addWidget(EditorCaption(zt_noop("Gespeicherte IGBT-Konfigurationen:"), w));
  // Creates a button with a drop-down menu and returns the menu through the reference parameter.
  // In MenuButtonPopup mode only the arrow opens the menu, so clicked is also connected to
  // showMenu and the caption half does the same. The menu is a child of the button and is deleted
  // with it. A null hint means no tooltip.
  auto splitButton = [w](const char* name, const char* caption, const char* hint, QMenu*& menu) {
    auto* b = new QToolButton(w);
    b->setObjectName(QString::fromLatin1(name));
    BindText(b, caption);
    if (hint) BindTip(b, hint);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menu = new QMenu(b);
    b->setMenu(menu);
    QObject::connect(b, &QToolButton::clicked, b, &QToolButton::showMenu);
    return b;
  };
  DatabaseBtn = splitButton("DatabaseBtn", zt_noop("Datenbank..."), nullptr, DatabaseMenu);
  DatabaseMenu->setObjectName(QStringLiteral("DatabaseMenu"));
  // Refilled each time it is about to open, so device files added to or removed from the folder
  // meanwhile are reflected without reopening the editor.
  connect(DatabaseMenu, &QMenu::aboutToShow, this, Command([this] { DatabaseMenuPopup(); }));
  importlossesdatabtn = splitButton("importlossesdatabtn", zt_noop("Importieren..."),
                                    zt_noop("Gesamte Verlustdaten importieren..."), ImportMenu);
  exportlossesdatabtn = splitButton("exportlossesdatabtn", zt_noop("Exportieren..."),
                                    zt_noop("Gesamte Verlustdaten exportieren..."), ExportMenu);
  // Adds one menu entry that calls a member function of this form. The menu pointer is taken by
  // value, so the splitButton call that creates the menu has to come first.
  auto item = [this](QMenu* menu, const char* name, const char* caption, void (TIGBTEditForm::*handler)()) {
    QAction* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    BindText(a, caption);
    connect(a, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
  };
  item(ImportMenu, "ImportausZephalonDatei1", zt_noop("Import aus Zephalon-Datei..."),
       &TIGBTEditForm::ImportausZephalonDatei1Click);
  ImportMenu->addSeparator();
  item(ImportMenu, "ImportausQuorvelDatei1", zt_noop("Import aus Quorvel-Datei..."),
       &TIGBTEditForm::ImportausQuorvelDatei1Click);
  ImportMenu->addSeparator();
  item(ImportMenu, "ImportausPLECSDatei1", zt_noop("Import aus PLECS-Datei..."),
       &TIGBTEditForm::ImportausPLECSDatei1Click);
  item(ExportMenu, "ExportinZephalonDatei1", zt_noop("Export in Zephalon-Datei..."),
       &TIGBTEditForm::ExportinZephalonDatei1Click);
  item(ExportMenu, "AktuelleDateiberschreiben1", zt_noop("Aktuelle IGBT-Konfigurationsdatei überschreiben..."),
       &TIGBTEditForm::AktuelleDateiberschreiben1Click);
  ExportMenu->addSeparator();
  item(ExportMenu, "ExportinPLECSDatei1", zt_noop("Export in PLECS-Datei..."), &TIGBTEditForm::ExportinPLECSDatei1Click);
  item(ExportMenu, "ExportinCSVDatei1", zt_noop("Export in CSV-Datei..."), &TIGBTEditForm::ExportinCSVDatei1Click);
  ExportMenu->addSeparator();
  item(ExportMenu, "ExportCoefficientsBtn", zt_noop("Kopiere Koeffizienten der orangenen Kurve in Zwischenablage"),
       &TIGBTEditForm::ExportCoefficientsBtnClick);
  item(ExportMenu, "ExportAsMetafileBtn", zt_noop("Graph als Bild exportieren..."),
       &TIGBTEditForm::ExportAsMetafileBtnClick);
  files->addWidget(DatabaseBtn);
  files->addWidget(importlossesdatabtn);
  files->addWidget(exportlossesdatabtn);
  files->addStretch(1);
  g->addLayout(files, 4, 0, 1, 4);

  // Binds a line edit to a string member of the device. The member pointer is captured by value
  // because the lambda outlives this method. textChanged fires for setText as well as for typing,
  // so values written by RefreshGUI also pass through here. Return acts like the OK button, which
  // is looked up at that moment because it need not exist yet.
  auto text = [this](QLineEdit* e, std::string TDevice::*field) {
    connect(e, &QLineEdit::textChanged, this,
            [this, field](const QString& t) { OnDevice([&](TDevice& d) { d.*field = t.toStdString(); }); });
    connect(e, &QLineEdit::returnPressed, this, [this] { OKBtn->click(); });
  };
  text(DeviceManufacturerEdit, &TDevice::Manufacturer);
  text(DeviceNameEdit, &TDevice::Name);
  text(DeviceBezeichnungEdit, &TDevice::Identifier);
  // Same binding for 16-bit numbers. The cast loses nothing as long as the edit's range stays
  // within 0 to 65535.
  auto word = [this](QSpinBox* e, uint16_t TDevice::*field) {
    connect(e, &QSpinBox::valueChanged, this,
            [this, field](int v) { OnDevice([&](TDevice& d) { d.*field = static_cast<uint16_t>(v); }); });
  };
  word(CurrentEdit, &TDevice::Current);
  word(VoltageEdit, &TDevice::Voltage);
  word(ChipCountEdit, &TDevice::NumberOfParallelChipsPerModule);
  connect(ChipAreaEdit, &QDoubleSpinBox::valueChanged, this,
          [this](double v) { OnDevice([&](TDevice& d) { d.Chiparea = v; }); });
  return w;
}

// Gives the shared page builders access to this form without their knowing its class. The
// callbacks capture this, so they must not be called after the form is gone. OKBtn is read when ok
// runs, which allows the hooks to be handed out while the form is still being built.
DeviceEditHooks TIGBTEditForm::Hooks() {
  DeviceEditHooks hooks;
  hooks.onDevice = [this](const std::function<void(TDevice&)>& change) { OnDevice(change); };
  hooks.ok = [this] { OKBtn->click(); };
  // Values first, then states: UpdateControlStates enables the thermal grid and the curve tabs
  // according to the data just shown.
  hooks.refresh = [this] {
    RefreshGUI();
    UpdateControlStates();
  };
  return hooks;
}

// The local DeviceHeadPages merely carries pointers out of the shared builder. The ones this form
// uses are copied to its own members, because RefreshGUI and UpdateControlStates work with those;
// a control added to the page needs a line here too.
QWidget* TIGBTEditForm::BuildThermalTab() {
  DeviceHeadPages p;
  QWidget* w = BuildDeviceThermalPage(this, p, Hooks());
  Rth1Edit = p.Rth1Edit;
  Rth2Edit = p.Rth2Edit;
  Rth3Edit = p.Rth3Edit;
  ZthGrid = p.ZthGrid;
  ZthAddBtn = p.ZthAddBtn;
  ZthRemoveBtn = p.ZthRemoveBtn;
  return w;
}

// Uses its own temporary carrier, of which the memo pointer alone is kept for RefreshGUI.
QWidget* TIGBTEditForm::BuildCommentTab() {
  DeviceHeadPages p;
  QWidget* w = BuildDeviceCommentPage(this, p, zt_noop("Kommentar zu IGBT-Angaben und Verlustdaten:"), Hooks());
  commentonlossesdatamemo = p.commentonlossesdatamemo;
  return w;
}

// Explanatory text only; changing a formula here does not change any fit. In the first formula
// U(0) is 0 whatever the coefficients, since ln(1) = 0, whereas the energy formulas give α at
// zero. With α = 1, β = 0.5 and γ = 0.01, E(10) = 1 + 5 + 1 = 7.
QWidget* TIGBTEditForm::BuildFormulasTab() {
  return BuildFormulasPage({
      {zt_noop("Berechnung des Spannungsabfalls über Strom:"), "U(I) = α · ln(β · I + 1) + γ · I"},
      {zt_noop("Berechnung der Schaltenergie über Strom:"), "E(I) = α + β · I + γ · I²"},
      {zt_noop("Berechnung der Schaltenergie über Gatewiderstand:"), "E(Rg) = α + β · Rg + γ · Rg²"},
  });
}

// The shared builder gets PaintGraph as its callback and returns the controls in a local struct,
// whose pointers are copied to the form's members. PaintTab and ExportCoefficientsBtnClick depend
// on them, so neither may run before this method has.
QWidget* TIGBTEditForm::BuildOptions() {
  CurveViewOptions o;
  QWidget* w = BuildCurveViewOptions(this, o, 75, "V", [this] { PaintGraph(); });
  EndvalueXAxisEdit = o.EndvalueXAxisEdit;
  ResolutionFitCurvesEdit = o.ResolutionFitCurvesEdit;
  ShowPointCurveCheckbox = o.ShowPointCurveCheckbox;
  ShowFitCurveCheckbox = o.ShowFitCurveCheckbox;
  InterpolateTemperatureEdit = o.InterpolateTemperatureEdit;
  FittingCurveVoltageEdit = o.FittingCurveVoltageEdit;
  ShowOnlyCurrentTemperatureCheckbox = o.ShowOnlyCurrentTemperatureCheckbox;
  ShowNoPointsCheckbox = o.ShowNoPointsCheckbox;
  NoGridCheckbox = o.NoGridCheckbox;
  return w;
}

// Creates the five curve tabs, wires their commands and adds the formulas page and the zero point
// menu. In each tab the entries of fields and the CurveField list describe the same values in the
// same order, for example R_GateOn with GateOnResistor; inserting into one list without the other
// would tie an edit to the wrong member.
void TIGBTEditForm::BuildFamilyTabs() {
  // Returns a function instead of a text, so the heading follows the unit checkbox each time it is
  // asked for. The null test covers calls made before the checkbox exists; the heading then reads
  // mJ.
  auto energyHeading = [this](const char* mj, const char* uj) {
    return [this, mj, uj] { return qzt(UseMicroJoule && UseMicroJoule->isChecked() ? uj : mj); };
  };
  auto energyFactor = [this] { return EnergyFactor(); };
  const char* scaleHint = zt_noop("Vorhandene Verlustdaten mit Temperaturabhängigkeit zu neuem Datensatz verrechnen");

  // ConductionTab has to be set before the tab array further down is filled, hence this family
  // comes first.
  CurveFamilySpec conduction;
  conduction.prefix = "Conduction";
  conduction.xHeading = zt_noop("Ic [A]");
  conduction.yHeading = [] { return qzt("Uce [V]"); };
  conduction.importHint = zt_noop("Neue Verlustdaten importieren");
  conduction.scaleCaption = zt_noop("Uce(Tj) auswerten...");
  conduction.scaleHint = scaleHint;
  BuildConductionTab(conduction);

  // Describes the Eon(Ic) or Eoff(Ic) tab. A set here is split into sub sets by collector-emitter
  // voltage, each with its own curve, which is why the texts for adding and changing a voltage are
  // needed. The lambda captures locals by reference and must therefore stay inside this method.
  auto switching = [&](bool on) {
    CurveFamilySpec s;
    s.prefix = on ? "SwitchOn" : "SwitchOff";
    s.xHeading = zt_noop("Ic [A]");
    s.yHeading = on ? energyHeading(zt_noop("Eon [mJ]"), zt_noop("Eon [µJ]"))
                    : energyHeading(zt_noop("Eoff [mJ]"), zt_noop("Eoff [µJ]"));
    s.yFactor = energyFactor;
    s.ruleB = true;
    s.hasSubSets = true;
    s.subUnit = "V";
    s.subBoxHint = zt_noop("Kollektor-Emitter-Spannung");
    s.subCaption = zt_noop("Spannung");
    s.subAddPrompt = zt_noop("Bitte geben Sie eine Kommutierungsspannung für diese Verlustdaten an...");
    s.subEditPrompt = zt_noop("Bitte geben Sie eine neue Spannung für die aktuellen Verlustdaten an...");
    s.subDefault = "600";
    s.subEditHint = zt_noop("Aktuelle Spannung ändern");
    s.addHint = on ? zt_noop("Neuen Datensatz erstellen") : zt_noop("Neuer Datensatz");
    s.importHint = zt_noop("Verlustdaten importieren");
    s.scaleCaption = on ? zt_noop("Eon(Tj) auswerten...") : zt_noop("Eoff(Tj) auswerten...");
    s.scaleHint = scaleHint;
    // The resistor has explicit limits from 0 to 1e6. The gate voltages name none and take the
    // defaults of the field type.
    s.fields = {
        {on ? "SwitchOnGateOnResistorEdit" : "SwitchOffGateOffResistorEdit", on ? zt_noop("R_GateOn:") : zt_noop("R_GateOff:"), "Ω",
         on ? zt_noop("Einschaltwiderstand") : zt_noop("Gate-Ausschaltwiderstand"), 2, 0.1, 0, 1e6},
        {on ? "SwitchOnGateOnVoltageEdit" : "SwitchOffGateOnVoltageEdit", zt_noop("U_GateOn:"), "V",
         zt_noop("Einschaltspannung Gate-Emitter"), 1, 0.1},
        {on ? "SwitchOnGateOffVoltageEdit" : "SwitchOffGateOffVoltageEdit", zt_noop("U_GateOff:"), "V",
         zt_noop("Ausschaltspannung Gate-Emitter"), 1, 0.1},
    };
    return s;
  };
  // Currents and Eon hold one row per entry of Voltages, so a curve is addressed by set and sub
  // index together.
  SwitchOnTab = new TCurveFamilyTab(
      switching(true),
      std::make_unique<SubSetCurveFamily<TSwitchingOnLosses>>(
          Device, &TDevice::SwitchingOnLosses, &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents,
          &TSwitchingOnLosses::Eon,
          std::vector<CurveField<TSwitchingOnLosses>>{DoubleCurveField(&TSwitchingOnLosses::GateOnResistor),
                                                      DoubleCurveField(&TSwitchingOnLosses::GateOnVoltage),
                                                      DoubleCurveField(&TSwitchingOnLosses::GateOffVoltage)}),
      *this, ViewState, PageControl);
  SwitchOffTab = new TCurveFamilyTab(
      switching(false),
      std::make_unique<SubSetCurveFamily<TSwitchingOffLosses>>(
          Device, &TDevice::SwitchingOffLosses, &TSwitchingOffLosses::Voltages, &TSwitchingOffLosses::Currents,
          &TSwitchingOffLosses::Eoff,
          std::vector<CurveField<TSwitchingOffLosses>>{DoubleCurveField(&TSwitchingOffLosses::GateOffResistor),
                                                       DoubleCurveField(&TSwitchingOffLosses::GateOnVoltage),
                                                       DoubleCurveField(&TSwitchingOffLosses::GateOffVoltage)}),
      *this, ViewState, PageControl);

  // Describes the energy over gate resistance tabs. These have no sub sets: voltage and collector
  // current are plain fields of the set, limited to 65535 because WordCurveField ties them to
  // 16-bit members.
  auto gate = [&](bool on) {
    CurveFamilySpec s;
    s.prefix = on ? "SwitchOnRg" : "SwitchOffRg";
    s.xHeading = zt_noop("Rg [Ω]");
    s.yHeading = on ? energyHeading(zt_noop("Eon [mJ]"), zt_noop("Eon [µJ]"))
                    : energyHeading(zt_noop("Eoff [mJ]"), zt_noop("Eoff [µJ]"));
    s.yFactor = energyFactor;
    s.importHint = zt_noop("Verlustdaten importieren");
    s.scaleCaption = on ? zt_noop("EonRg(Tj) auswerten...") : zt_noop("EoffRg(Tj) auswerten...");
    s.scaleHint = scaleHint;
    s.fields = {
        {on ? "SwitchOnRgVoltageEdit" : "SwitchOffRgVoltageEdit", zt_noop("U_CE:"), "V",
         zt_noop("Kommutierungsspannung für aktuelle Verlustdaten"), 0, 1, 0, 65535},
        {on ? "SwitchOnRgCurrentEdit" : "SwitchOffRgCurrentEdit", zt_noop("Kollektorstrom:"), "A",
         on ? zt_noop("Kollektorstrom für aktuellen Datensatz") : zt_noop("Kollektorstrom für diesen Datensatz"), 0, 1, 0, 65535},
        {on ? "SwitchOnRgGateOnVoltageEdit" : "SwitchOffRgGateOnVoltageEdit", zt_noop("U_GateOn:"), "V",
         zt_noop("Einschaltspannung Gate-Emitter"), 1, 0.1},
        {on ? "SwitchOnRgGateOffVoltageEdit" : "SwitchOffRgGateOffVoltageEdit", zt_noop("U_GateOff:"), "V",
         zt_noop("Ausschaltspannung Gate-Emitter"), 1, 0.1},
    };
    return s;
  };
  SwitchOnRgTab = new TCurveFamilyTab(
      gate(true),
      std::make_unique<SingleCurveFamily<TSwitchingOnRgLosses>>(
          Device, &TDevice::SwitchingOnRgLosses, &TSwitchingOnRgLosses::Resistors, &TSwitchingOnRgLosses::Eon,
          std::vector<CurveField<TSwitchingOnRgLosses>>{WordCurveField(&TSwitchingOnRgLosses::Voltage),
                                                        WordCurveField(&TSwitchingOnRgLosses::Current),
                                                        DoubleCurveField(&TSwitchingOnRgLosses::GateOnVoltage),
                                                        DoubleCurveField(&TSwitchingOnRgLosses::GateOffVoltage)}),
      *this, ViewState, PageControl);
  SwitchOffRgTab = new TCurveFamilyTab(
      gate(false),
      std::make_unique<SingleCurveFamily<TSwitchingOffRgLosses>>(
          Device, &TDevice::SwitchingOffRgLosses, &TSwitchingOffRgLosses::Resistors, &TSwitchingOffRgLosses::Eoff,
          std::vector<CurveField<TSwitchingOffRgLosses>>{WordCurveField(&TSwitchingOffRgLosses::Voltage),
                                                         WordCurveField(&TSwitchingOffRgLosses::Current),
                                                         DoubleCurveField(&TSwitchingOffRgLosses::GateOnVoltage),
                                                         DoubleCurveField(&TSwitchingOffRgLosses::GateOffVoltage)}),
      *this, ViewState, PageControl);

  // The order of these three arrays is a contract. PaintTab indexes its own list of kinds by page
  // number, and ExportCoefficientsBtnClick takes page 0 as conduction and pages 1 to 4 as
  // polynomial fits. Index 2, for instance, must be Eon(Rg) in every list; moving a tab means
  // changing them together.
  const char* titles[] = {zt_noop("Uce(Ic)"), zt_noop("Eon(Ic)"), zt_noop("Eon(Rg)"), zt_noop("Eoff(Ic)"),
                          zt_noop("Eoff(Rg)")};
  TCurveFamilyTab* tabs[] = {ConductionTab, SwitchOnTab, SwitchOnRgTab, SwitchOffTab, SwitchOffRgTab};
  const CurveFamily digitised[] = {CurveFamily::Conduction, CurveFamily::SwitchOn, CurveFamily::SwitchOnRg,
                                   CurveFamily::SwitchOff, CurveFamily::SwitchOffRg};
  for (int i = 0; i < 5; ++i) {
    PageControl->addTab(tabs[i], QString());
    BindTab(PageControl, i, titles[i]);
    TCurveFamilyTab* tab = tabs[i];
    tab->View->OnPaint = [this, tab] {
      // Views of tabs that are not current skip painting, because the tabs share one Kit and one
      // set of points for the coefficient export.
      if (tab == CurrentFamilyTab()) PaintTab(tab);
    };
    connect(tab, &TCurveFamilyTab::CoefficientClicked, this, Command([this] { CopyCoeffToGUI(); }));
    // Copied into the lambda below, since the array ends with this method. Set and sub index are
    // instead read from the tab when a command runs, so it acts on the curve selected at that
    // time.
    const CurveFamily family = digitised[i];
    // The datasheet digitiser and the scaling by temperature change the device
    // only on success; the editor refits and refreshes in every case.
    auto target = [tab, family] { return CurveTarget{family, tab->SetIndex(), tab->SubIndex()}; };
    connect(tab, &TCurveFamilyTab::ImportRequested, this, Command([this, target] {
              if (!Device) return;
              ImportCurveFromDatasheet(*Device, target());
              RecalcAndRefresh();
            }));
    connect(tab, &TCurveFamilyTab::ScaleRequested, this, Command([this, target] {
              if (!Device) return;
              ScaleCurveByTemperature(*Device, target());
              RecalcAndRefresh();
            }));
  }
  Kit.SetPaintRoutine([this] { PaintNow(); });
  // Added after the loop so that the formulas land on index 5, behind the curve pages.
  PageControl->addTab(BuildFormulasTab(), QString());
  BindTab(PageControl, 5, "Verwendete Formeln");

  EoffMenu = new QMenu(this);
  EoffMenu->setObjectName(QStringLiteral("EoffMenu"));
  QAction* current = EoffMenu->addAction(QString());
  BindText(current, "0A/0mJ am Anfang eintragen (Nur aktuell)");
  QAction* all = EoffMenu->addAction(QString());
  BindText(all, "0A/0mJ am Anfang eintragen (Alle)");
  connect(current, &QAction::triggered, this, Command([this] { InsertZeroPointCurrent(); }));
  connect(all, &QAction::triggered, this, Command([this] { InsertZeroPointAll(); }));
  // With this policy Qt emits customContextMenuRequested for a right click instead of handling the
  // event itself.
  SwitchOffTab->Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area such as the grid, Qt reports the position relative to the viewport. Mapping
  // it from the grid itself would shift the menu by the size of the headers.
  connect(SwitchOffTab->Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { EoffMenu->popup(SwitchOffTab->Grid->viewport()->mapToGlobal(pos)); });
}

// Reads the checkbox without a null test, so it may be called only once that control exists.
QString TIGBTEditForm::EnergyUnit() const { return UseMicroJoule->isChecked() ? QStringLiteral("µJ") : QStringLiteral("mJ"); }

// Does nothing without a device. The guard on GUIUpdate lives until the method returns and so
// spans every setText and setValue below, which emit the same change signals as input by the user.
// The graph comes last, when edits and tabs already show the new data.
void TIGBTEditForm::RefreshGUI() {
  if (!Device) return;
  GuiGuard guard(GUIUpdate);
  const TDevice& d = *Device;
  DeviceIDEdit->setText(QString::fromStdString(d.ID.ToBracedString()));
  DeviceNameEdit->setText(QString::fromStdString(d.Name));
  DeviceManufacturerEdit->setText(QString::fromStdString(d.Manufacturer));
  DeviceBezeichnungEdit->setText(QString::fromStdString(d.Identifier));
  CurrentEdit->setValue(d.Current);
  ChipCountEdit->setValue(d.NumberOfParallelChipsPerModule);
  ChipAreaEdit->setValue(d.Chiparea);
  VoltageEdit->setValue(d.Voltage);
  Rth1Edit->setValue(d.Rth1);
  Rth2Edit->setValue(d.Rth2);
  Rth3Edit->setValue(d.Rth3);
  RefreshZth();
  const QString comment = CommentFromDevice(d.CommentOnLossesData);
  // setPlainText resets the cursor and the undo history, so the memo is left alone when its text
  // already matches, for instance when a refresh happens while the user is writing in it.
  if (commentonlossesdatamemo->toPlainText() != comment) commentonlossesdatamemo->setPlainText(comment);
  // The value 1 ticks the box; any other method number clears it.
  UseAlternativeInterpolationMethodCheckbox->setChecked(d.ConductionLossTrendlineMethod == 1);
  for (TCurveFamilyTab* tab : {ConductionTab, SwitchOnTab, SwitchOnRgTab, SwitchOffTab, SwitchOffRgTab})
    tab->Refresh();
  PaintGraph();
}

// Works in two passes. The first lets every tab choose its default set and repeats the full
// refresh whenever a tab reports true; the second sets the enabled states, which must wait until
// no selection changes any more. RefreshGUI does not call this method itself, so callers wanting
// both run it afterwards.
void TIGBTEditForm::UpdateControlStates() {
  if (!Device) return;
  for (TCurveFamilyTab* tab : {ConductionTab, SwitchOnTab, SwitchOnRgTab, SwitchOffTab, SwitchOffRgTab})
    if (tab->SelectDefault()) RefreshGUI();
  for (TCurveFamilyTab* tab : {ConductionTab, SwitchOnTab, SwitchOnRgTab, SwitchOffTab, SwitchOffRgTab})
    tab->UpdateStates();
  // With no thermal resistance entries there is nothing to edit, so the grid is disabled.
  ZthGrid->setEnabled(!Device->Zth_r.empty());
}

// Draws one curve tab, or nothing while there is no device or the view is hidden. The tab must be
// a curve page of PageControl, because its page index selects the entry in kinds, which has just
// five.
void TIGBTEditForm::PaintTab(TCurveFamilyTab* tab) {
  if (!Device || !tab->View->isVisible()) return;
  const CurveViewKind kinds[] = {CurveViewKind::Conduction, CurveViewKind::SwitchOn, CurveViewKind::SwitchOnRg,
                                 CurveViewKind::SwitchOff, CurveViewKind::SwitchOffRg};
  CurveViewSettings o = ReadCurveViewSettings(*this, UseMicroJoule->isChecked(), tab->TemperatureBox);
  o.zoomScale = 0.8;  // room for the axis captions of the narrow view
  // StuetzpunkteForCoeffExport is handed to the painting here and read again by
  // ExportCoefficientsBtnClick, which ties that export to the drawing and not to a calculation of
  // its own.
  PaintCurveView(Kit, tab->View, tab->View->size(), Host().AntiAliasMode(), *Device, kinds[PageControl->indexOf(tab)],
                 o, ViewState, StuetzpunkteForCoeffExport);
}

namespace {

// Every curve of a switch's families holds at least two points (what a fit
// and an interpolation need); throws naming the first that does not.
void RequireTwoPoints(const TDevice& d) {
  // A single Eon(Ic) point at 125 °C, for example, throws with "Eon(Ic)" and "125" in the message.
  // An empty curve throws too, but a family without sets passes, because the loops below then
  // never call this.
  auto check = [](const char* family, int32_t temperature, size_t points) {
    if (points < 2)
      throw DataFileError(Subst(zt("Die Kurve %1 bei %2 °C hat weniger als zwei Stützpunkte."),
                                {family, std::to_string(temperature)}));
  };
  for (const auto& r : d.ConductionLosses) check("Uce(Ic)", r.Temperature, r.Currents.size());
  // Currents is nested here, one row per voltage, so each row is checked separately; a set without
  // rows passes.
  for (const auto& r : d.SwitchingOnLosses)
    for (const auto& row : r.Currents) check("Eon(Ic)", r.Temperature, row.size());
  for (const auto& r : d.SwitchingOffLosses)
    for (const auto& row : r.Currents) check("Eoff(Ic)", r.Temperature, row.size());
  for (const auto& r : d.SwitchingOnRgLosses) check("Eon(Rg)", r.Temperature, r.Resistors.size());
  for (const auto& r : d.SwitchingOffRgLosses) check("Eoff(Rg)", r.Temperature, r.Resistors.size());
}

}  // namespace

// The check comes before the base class takes over the data, so an exception leaves the edited
// device as it was. The parameter has a name and is thus an lvalue, hence the renewed std::move.
void TIGBTEditForm::TakeDevice(TDevice&& device) {
  RequireTwoPoints(device);
  TDeviceEditFormBase::TakeDevice(std::move(device));
}

void TIGBTEditForm::ImportPLECSFile(const std::string& path) {
  if (!Device) return;
  // Reading into a copy makes the import all or nothing: if the reader or the check in TakeDevice
  // throws, Device is untouched. Starting from the current device also keeps whatever the reader
  // does not set. The leading :: below is required, since the plain name would find this member,
  // which takes one argument.
  TDevice scratch = *Device;
  ::ImportPLECSFile(path, scratch);
  TakeDevice(std::move(scratch));
}

namespace {

// Takes the filter untranslated and translates it when the dialog is opened. The callers treat an
// empty result as nothing chosen and stop without a message.
QString OpenDeviceData(const QString& folder, const char* filter) {
  FileDialogSpec spec;
  spec.folder = folder;
  spec.filter = qzt(filter);
  return Prompts().OpenFileName(spec);
}

// zt_noop leaves the text as it is; the translation happens in OpenDeviceData, because this
// constant is initialised before a language could be consulted.
const char* const kIgbtFilter = zt_noop("Zephalon IGBT-Daten (*.zpg)|*.zpg|Alle Dateien (*.*)|*.*");

}  // namespace

void TIGBTEditForm::ImportausZephalonDatei1Click() {
  const QString path = OpenDeviceData(QString::fromStdString(Host().IGBTDatabasePath()), kIgbtFilter);
  if (!path.isEmpty()) LoadDeviceFile(path.toStdString());
}

void TIGBTEditForm::ImportausQuorvelDatei1Click() {
  const QString path = OpenDeviceData(QString::fromStdString(Host().IGBTDatabasePath()),
                                      "Quorvel Verlust-Export (*.qvx)|*.qvx|Alle Dateien (*.*)|*.*");
  if (!path.isEmpty()) ImportLossExportFile(path.toStdString());
}

void TIGBTEditForm::ExportCoefficientsBtnClick() {
  const int tab = PageControl->currentIndex();
  // Page 0 uses the logarithmic conduction fit and pages 1 to 4 the quadratic one. The formulas
  // page, index 5, has no curve and gives None.
  const OrangeFit fit = tab == 0 ? OrangeFit::Conduction : tab <= 4 ? OrangeFit::Polynomial : OrangeFit::None;
  CopyOrangeCurveCoefficients(StuetzpunkteForCoeffExport, fit, Device ? Device->ConductionLossTrendlineMethod : 0,
                              InterpolateTemperatureEdit->value(), FittingCurveVoltageEdit->value());
}

void TIGBTEditForm::AktuelleDateiberschreiben1Click() {
  if (Device) OverwriteLastDeviceFile(LastPreConfigurationFile, *Device, DeviceFileKind::IGBT);
}

// Runs before every opening of the menu. A chosen entry passes its file path to
// DatabaseMenuItemClick.
void TIGBTEditForm::DatabaseMenuPopup() {
  FillDatabaseMenu(DatabaseMenu,
                   ListDatabaseFolder(QString::fromStdString(Host().IGBTDatabasePath()), QStringLiteral("zpg")),
                   ImageListIcon(img::IGBTFile), [this](const QString& path) { DatabaseMenuItemClick(path); });
}

void TIGBTEditForm::NoGridCheckboxClick() { PaintGraph(); }

// Always works on the Eoff(Ic) tab, whichever page is in front, and does nothing unless a valid
// curve is selected there.
void TIGBTEditForm::InsertZeroPointCurrent() {
  if (!Device || !SwitchOffTab->ValidCurve()) return;
  CurveFamilyAccess& f = SwitchOffTab->Family();
  const int set = SwitchOffTab->SetIndex(), sub = SwitchOffTab->SubIndex();
  // X and Y must grow together, or points and energies would no longer pair up: {10, 20} with {1,
  // 2.5} becomes {0, 10, 20} with {0, 1, 2.5}. The accessors have to return references to the
  // device's vectors, since begin() and insert must refer to the same container.
  f.X(set, sub).insert(f.X(set, sub).begin(), 0.0);
  f.Y(set, sub).insert(f.Y(set, sub).begin(), 0.0);
  RecalcAndRefresh();
}

// Gives every voltage row of every set a zero point. Sets without rows are passed over, and the
// fits are recalculated once after the loops, not per curve.
void TIGBTEditForm::InsertZeroPointAll() {
  if (!Device) return;
  CurveFamilyAccess& f = SwitchOffTab->Family();
  for (int set = 0; set < f.SetCount(); ++set)
    for (int sub = 0; sub < f.SubSetCount(set); ++sub) {
      f.X(set, sub).insert(f.X(set, sub).begin(), 0.0);
      f.Y(set, sub).insert(f.Y(set, sub).begin(), 0.0);
    }
  RecalcAndRefresh();
}

void TIGBTEditForm::CopyCoeffToGUI() {
  TCurveFamilyTab* tab = CurrentFamilyTab();
  if (!Device || !tab) {
    Prompts().ShowMessage(qzt("Fehler bei Export!"));
    return;
  }
  // The flag is true for the conduction tab alone, and there only with trendline method 0; the
  // energy tabs pass false whatever the method.
  CopyCurveCoefficients(*tab, tab == ConductionTab && Device->ConductionLossTrendlineMethod == 0);
}

// Dereferences Device without a test, so a caller must have checked it, as RefreshGUI does.
void TIGBTEditForm::RefreshZth() { RefreshZthGrid(ZthGrid, *Device); }
