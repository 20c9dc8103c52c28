#include "editors/losseditorfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cctype>
#include <numbers>

#include "engine/formulavars.h"
#include "engine/host.h"
#include "platform/calcerror.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

Tlosseditorform* losseditorform = nullptr;

const char* const Tlosseditorform::kModulationItems[12] = {
    zt_noop("1"),
    zt_noop("DC"),
    zt_noop("Standardmodulation (D)"),
    zt_noop("Standardmodulation mit 3. Harmonischer (3rd)"),
    zt_noop("Kontinuierliche Raumzeigermodulation"),
    zt_noop("Diskontinuierliche Raumzeigermodulation (A)"),
    zt_noop("Diskontinuierliche Raumzeigermodulation (B)"),
    zt_noop("Diskontinuierliche Raumzeigermodulation (Wechsel an Sektorgrenze)"),
    zt_noop("Diskontinuierliche Raumzeigermodulation (Wechsel an Sektorgrenze - Invertiert)"),
    zt_noop("Diskontinuierliche Raumzeigermodulation (Wechsel an Sektormitte)"),
    zt_noop("Diskontinuierliche Raumzeigermodulation (Wechsel an Sektormitte - Invertiert)"),
    zt_noop("60° Flattop-Modulation"),
};

const char* const Tlosseditorform::kGatingItems[4] = {
    zt_noop("Gating deaktiviert"),
    zt_noop("Gate offen, wenn U[k-1] < Uac <= U[k]"),
    zt_noop("Gate offen, wenn 0 <= Uac <= U[k]"),
    zt_noop("Gate offen, wenn Uac > U[k]"),
};

const char* const Tlosseditorform::kDeviceCurrentItems[7] = {
    zt_noop("DC-Eingangsstrom (Schalter)"), zt_noop("DC-Eingangsstrom (Diode)"),
    zt_noop("DC-Eingangsstrom (Drossel)"),  zt_noop("DC-Zwischenkreisstrom"),
    zt_noop("AC-Ausgangsstrom"),            zt_noop("Eigene Formel für AC-Strom"),
    zt_noop("Pluginverluste"),
};

namespace {

QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

QGroupBox* Group(QWidget* parent, const char* german) {
  auto* g = new QGroupBox(parent);
  BindText(g, german);
  return g;
}

QCheckBox* Check(QWidget* parent, const char* german, bool on, const char* tip = nullptr) {
  auto* c = new QCheckBox(parent);
  BindText(c, german);
  if (tip) BindTip(c, tip);
  c->setChecked(on);
  return c;
}

QDoubleSpinBox* Spin(QWidget* parent, int decimals, double step, double min, double value, const char* tip) {
  auto* s = new QDoubleSpinBox(parent);
  s->setDecimals(decimals);
  s->setSingleStep(step);
  s->setRange(min, 1e9);
  s->setValue(value);
  if (tip) BindTip(s, tip);
  return s;
}

QLineEdit* Line(QWidget* parent, const char* text, const char* tip) {
  auto* e = new QLineEdit(QString::fromUtf8(text), parent);
  BindTip(e, tip);
  return e;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Tlosseditorform::Tlosseditorform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("losseditorform"));
  BindText(this, "Verlusteditor");
  resize(760, 600);
  auto* v = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  auto* first = new QWidget(PageControl);
  auto* second = new QWidget(PageControl);
  PageControl->addTab(first, QString());
  PageControl->addTab(second, QString());
  BindTab(PageControl, 0, "Grundeinstellungen");
  BindTab(PageControl, 1, "Erweiterte Einstellungen");
  BuildFirstTab(first);
  BuildSecondTab(second);
  v->addWidget(PageControl, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label(this, zt_noop("Aktueller Modus:")));
  LevelLbl = new QLabel(this);
  BindText(LevelLbl, "... Level-Betrieb");
  buttons->addWidget(LevelLbl);
  buttons->addStretch(1);
  OKBtn = new QPushButton(this);
  BindText(OKBtn, "OK");
  CancelBtn = new QPushButton(this);
  BindText(CancelBtn, "Abbrechen");
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  v->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  FillFixedLists();

  // Every control writes into the working copy as it changes.
  auto changed = [this] { EditChanged(); };
  connect(DescriptionEdit, &QLineEdit::textChanged, this, changed);
  for (QComboBox* b : {SemiconductorLevelBox, DCDCNumberBox, modulationbox, gatebox})
    connect(b, &QComboBox::currentIndexChanged, this, changed);
  connect(DeviceCurrentBox, &QComboBox::currentIndexChanged, this, [this] { RunCommand([this] { DeviceCurrentBoxChange(); }); });
  for (QDoubleSpinBox* s : {DeviceCurrentScaleEdit, DeviceCurrentOffsetEdit, DutyCycleScaleEdit, DutyCycleOffsetEdit,
                            BorderLEdit, BorderREdit, ConductionLossScaleEdit, SwitchingOnLossScaleEdit,
                            SwitchingOffLossScaleEdit, SwitchingRecLossScaleEdit})
    connect(s, &QDoubleSpinBox::valueChanged, this, changed);
  for (QCheckBox* c : {UseNegativeCurrentCheckbox, ExchangeSwOnOffCurrentCheckbox, UseOwnDCModulationCheckbox,
                       InvertModulationCheck, AboveOneToZeroCheckbox, CalcSwitchingLossesForAllDCCheckBox,
                       DuringNegativeHalfwaveCheckbox, CalcConductionLossesCheckbox, CalcSwitchingOnLossesCheckbox,
                       CalcSwitchingOffLossesCheckbox, CalcSwitchingRecLossesCheckbox, rth1checkbox, rth2checkbox,
                       rth3checkbox, zthcheckbox, scalerth1checkbox, scalerth2checkbox, scalerth3checkbox,
                       scalezthcheckbox})
    connect(c, &QCheckBox::toggled, this, changed);
  for (QLineEdit* e : {SwitchingVoltageEdit, SwitchingFrequencyEdit, CurrentRippleEdit})
    connect(e, &QLineEdit::editingFinished, this, changed);
}

void Tlosseditorform::BuildFirstTab(QWidget* page) {
  auto* grid = new QGridLayout(page);

  QGroupBox* general = Group(page, zt_noop(" Allgemeine Einstellungen "));
  auto* gf = new QFormLayout(general);
  DescriptionEdit = Line(general, "Neuer Verlustanteil", zt_noop("Beschreibung für den aktuellen Verlustanteil"));
  DescriptionEdit->setText(qzt("Neuer Verlustanteil"));
  SemiconductorLevelBox = new QComboBox(general);
  BindTip(SemiconductorLevelBox, "Wahl des Spannungslevels (für Multilevel-Inverter)");
  DCDCNumberBox = new QComboBox(general);
  DCDCNumberBox->setEnabled(false);
  BindTip(DCDCNumberBox, "Auswahl möglicher DCDC-Konverter, welche im Hauptfenster definiert wurden");
  gf->addRow(Label(general, zt_noop("Beschreibung:")), DescriptionEdit);
  gf->addRow(Label(general, zt_noop("Level-Nr.:")), SemiconductorLevelBox);
  gf->addRow(Label(general, zt_noop("DCDC-Konverter:")), DCDCNumberBox);
  grid->addWidget(general, 0, 0);

  QGroupBox* current = Group(page, zt_noop(" Bauteilstrom "));
  auto* cf = new QFormLayout(current);
  DeviceCurrentBox = new QComboBox(current);
  BindTip(DeviceCurrentBox, "Strom, welcher als Basis für die Verlustberechnung verwendet wird");
  DeviceCurrentScaleEdit =
      Spin(current, 3, 0.1, 0, 1, zt_noop("Skalierung des angegebenen Basisstroms zur Berechnung der Verluste"));
  DeviceCurrentOffsetEdit =
      Spin(current, 3, 0.1, -1e9, 0, zt_noop("Offset des angegebenen Basisstroms zur Berechnung der Verluste (nur AC-Strom)"));
  EditOwnEquationBtn = new QPushButton(QStringLiteral("..."), current);
  EditOwnEquationBtn->setEnabled(false);
  BindTip(EditOwnEquationBtn, "Eigene Formel für AC-Strom definieren");
  UseNegativeCurrentCheckbox = Check(current, zt_noop("Negativer DC-Drosselstrom"), false,
                                     zt_noop("Aktivieren Sie diese Option, wenn das Bauteil den negativen Drosselstrom führt "
                                     "(z.B. bei synchronem DCDC-Wandler)"));
  UseNegativeCurrentCheckbox->setEnabled(false);
  ExchangeSwOnOffCurrentCheckbox =
      Check(current, zt_noop("Ein-/Ausschalten vertauschen"), false,
            zt_noop("Aktivieren Sie diese Option, sodass ein Halbleiter mit dem maximalen Drosselstrom einschaltet und mit "
            "dem minimalen Drosselstrom abschaltet"));
  ExchangeSwOnOffCurrentCheckbox->setEnabled(false);
  cf->addRow(Label(current, zt_noop("Referenzstrom für Bauteil:")), DeviceCurrentBox);
  cf->addRow(Label(current, zt_noop("Skalierung:")), DeviceCurrentScaleEdit);
  cf->addRow(Label(current, zt_noop("Offset:")), DeviceCurrentOffsetEdit);
  cf->addRow(Label(current, zt_noop("Formel:")), EditOwnEquationBtn);
  cf->addRow(UseNegativeCurrentCheckbox);
  cf->addRow(ExchangeSwOnOffCurrentCheckbox);
  grid->addWidget(current, 1, 0);

  QGroupBox* modulation = Group(page, zt_noop(" Modulationseinstellungen "));
  auto* mf = new QFormLayout(modulation);
  modulationbox = new QComboBox(modulation);
  modulationbox->setMaxVisibleItems(20);
  BindTip(modulationbox, "Wahl des verwendeten Modulationsverfahrens");
  DutyCycleScaleEdit =
      Spin(modulation, 3, 0.1, 0, 1, zt_noop("Skalierung des angegebenen DutyCycles zur Berechnung der Verluste"));
  DutyCycleOffsetEdit =
      Spin(modulation, 3, 0.1, -1e9, 0, zt_noop("Offset des angegebenen DutyCycles zur Berechnung der Verluste (nur AC-Strom)"));
  UseOwnDCModulationCheckbox =
      Check(modulation, zt_noop("DC-Modulation"), false, zt_noop("Aktiviert die Verwendung der als Formel hinterlegten DC-Modulation"));
  UseOwnDCModulationCheckbox->setEnabled(false);
  EditOwnDCModulationBtn = new QPushButton(QStringLiteral("..."), modulation);
  EditOwnDCModulationBtn->setEnabled(false);
  BindTip(EditOwnDCModulationBtn, "Eigene Formel für DC-Strom definieren");
  mf->addRow(Label(modulation, zt_noop("Art der Modulation für diesen Halbleiter:")), modulationbox);
  mf->addRow(Label(modulation, zt_noop("Skalierung:")), DutyCycleScaleEdit);
  mf->addRow(Label(modulation, zt_noop("Offset:")), DutyCycleOffsetEdit);
  mf->addRow(UseOwnDCModulationCheckbox);
  mf->addRow(Label(modulation, zt_noop("Formel:")), EditOwnDCModulationBtn);
  grid->addWidget(modulation, 0, 1);

  QGroupBox* extended = Group(page, zt_noop(" Erweiterte Einstellungen "));
  auto* ef = new QVBoxLayout(extended);
  InvertModulationCheck = Check(extended, zt_noop("Dutycycle invertieren (z.B. für antiparallele Dioden)"), false,
                                zt_noop("D(t) = 1 - D(t)"));
  AboveOneToZeroCheckbox = Check(extended, zt_noop("DutyCycle>1 und DutyCycle<0 auf 0 setzen"), false,
                                 zt_noop("Setzt den DutyCycle >1 und <0 auf 0 (wichtig für Multilevel-Anwendung)"));
  CalcSwitchingLossesForAllDCCheckBox =
      Check(extended, zt_noop("Verluste auch bei DutyCycle=0 und 1 berechnen"), false,
            zt_noop("Berechnet auch für DutyCycle=0 und DutyCycle=1 die Schaltverluste"));
  DuringNegativeHalfwaveCheckbox = Check(extended, zt_noop("Negative Halbwelle verwenden"), false,
                                         zt_noop("Wechselt den DutyCycle zwischen negativer und positiver Halbwelle"));
  gatebox = new QComboBox(extended);
  for (QWidget* w : std::initializer_list<QWidget*>{InvertModulationCheck, AboveOneToZeroCheckbox,
                                                    CalcSwitchingLossesForAllDCCheckBox,
                                                    DuringNegativeHalfwaveCheckbox, gatebox})
    ef->addWidget(w);
  grid->addWidget(extended, 1, 1);

  GroupBox7 = Group(page, zt_noop(" Integrationseinstellungen "));
  auto* bf = new QGridLayout(GroupBox7);
  BorderLEdit = Spin(GroupBox7, 6, 0.05, -1000, 0, nullptr);
  BorderLEdit->setMaximum(1000);
  BorderREdit = Spin(GroupBox7, 6, 0.01, -1000, 1, nullptr);
  BorderREdit->setMaximum(1000);
  bf->addWidget(Label(GroupBox7, zt_noop("Linke Integralgrenze:")), 0, 0);
  bf->addWidget(BorderLEdit, 0, 1);
  bf->addWidget(new QLabel(QStringLiteral("π"), GroupBox7), 0, 2);
  bf->addWidget(Label(GroupBox7, zt_noop("Rechte Integralgrenze:")), 1, 0);
  bf->addWidget(BorderREdit, 1, 1);
  bf->addWidget(new QLabel(QStringLiteral("π"), GroupBox7), 1, 2);
  grid->addWidget(GroupBox7, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
}

void Tlosseditorform::BuildSecondTab(QWidget* page) {
  auto* grid = new QGridLayout(page);

  QGroupBox* conduction = Group(page, zt_noop(" Einstellungen Durchlassverluste "));
  auto* cf = new QFormLayout(conduction);
  CalcConductionLossesCheckbox = Check(conduction, zt_noop("Durchlassverluste berechnen"), true,
                                       zt_noop("Berechnung der Durchlassverluste Ein-/Ausschalten"));
  ConductionLossScaleEdit =
      Spin(conduction, 3, 0.1, 0, 1, zt_noop("Skaliert die berechneten Durchlassverluste um den angegebenen Wert"));
  cf->addRow(CalcConductionLossesCheckbox);
  cf->addRow(Label(conduction, zt_noop("Skalierung Durchlassverluste:")), ConductionLossScaleEdit);
  grid->addWidget(conduction, 0, 0);

  QGroupBox* switching = Group(page, zt_noop(" Einstellungen Schaltverluste "));
  auto* sf = new QFormLayout(switching);
  CalcSwitchingOnLossesCheckbox = Check(switching, zt_noop("Einschaltverluste berechnen (nur Schalter)"), true,
                                        zt_noop("Berechnung der Einschaltverluste Ein-/Auschalten"));
  CalcSwitchingOffLossesCheckbox = Check(switching, zt_noop("Ausschaltverluste berechnen (nur Schalter)"), true,
                                         zt_noop("Berechnung der Ausschaltverluste Ein-/Auschalten"));
  CalcSwitchingRecLossesCheckbox = Check(switching, zt_noop("Recovery-Schaltverluste Berechnen (nur Diode)"), true,
                                         zt_noop("Berechnung der Dioden-Schaltverluste Ein-/Auschalten"));
  SwitchingVoltageEdit =
      Line(switching, "Uin", zt_noop("Kommutierungsspannung (bei Serienschaltung wird dieser Wert automatisch skaliert)"));
  SwitchingFrequencyEdit =
      Line(switching, "fsw_ac", zt_noop("Geben Sie die verwendete Schaltfrequenz für die Berechnung der Verluste ein"));
  CurrentRippleEdit =
      Line(switching, "rac", zt_noop("Geben Sie hier den Stromrippel in Prozent für die Berechnung der Schaltverluste ein"));
  SwitchingOnLossScaleEdit =
      Spin(switching, 4, 0.1, 0, 1, zt_noop("Skaliert die berechneten Einschaltverluste um den angegebenen Wert"));
  SwitchingOffLossScaleEdit =
      Spin(switching, 4, 0.1, 0, 1, zt_noop("Skaliert die berechneten Ausschaltverluste um den angegebenen Wert"));
  SwitchingRecLossScaleEdit =
      Spin(switching, 4, 0.1, 0, 1, zt_noop("Skaliert die berechneten Recoveryverluste um den angegebenen Wert"));
  sf->addRow(CalcSwitchingOnLossesCheckbox);
  sf->addRow(CalcSwitchingOffLossesCheckbox);
  sf->addRow(CalcSwitchingRecLossesCheckbox);
  sf->addRow(Label(switching, zt_noop("Schaltspannung:")), SwitchingVoltageEdit);
  sf->addRow(Label(switching, zt_noop("Schaltfrequenz:")), SwitchingFrequencyEdit);
  sf->addRow(Label(switching, zt_noop("Stromripple [%]:")), CurrentRippleEdit);
  sf->addRow(Label(switching, zt_noop("Skalierung Einschaltverluste:")), SwitchingOnLossScaleEdit);
  sf->addRow(Label(switching, zt_noop("Skalierung Ausschaltverluste:")), SwitchingOffLossScaleEdit);
  sf->addRow(Label(switching, zt_noop("Skalierung Recoveryverluste:")), SwitchingRecLossScaleEdit);
  grid->addWidget(switching, 0, 1, 2, 1);

  QGroupBox* thermal = Group(page, zt_noop(" Thermische Einstellungen "));
  auto* tf = new QGridLayout(thermal);
  rth1checkbox = Check(thermal, zt_noop("Rth1 verwenden"), true);
  rth2checkbox = Check(thermal, zt_noop("Rth2 verwenden"), true);
  rth3checkbox = Check(thermal, zt_noop("Rth3 verwenden"), true);
  zthcheckbox = Check(thermal, zt_noop("Rth aus Zth Kurve verwenden"), false);
  const char* scaleTip = zt_noop("Skaliert die Rth-Werte pro Bauteil auf einen einzelnen Chip");
  scalerth1checkbox = Check(thermal, zt_noop("Skaliere auf Chip"), true, scaleTip);
  scalerth2checkbox = Check(thermal, zt_noop("Skaliere auf Chip"), true, scaleTip);
  scalerth3checkbox = Check(thermal, zt_noop("Skaliere auf Chip"), true, scaleTip);
  scalezthcheckbox = Check(thermal, zt_noop("Skaliere auf Chip"), true, scaleTip);
  QCheckBox* const use[] = {rth1checkbox, rth2checkbox, rth3checkbox, zthcheckbox};
  QCheckBox* const scale[] = {scalerth1checkbox, scalerth2checkbox, scalerth3checkbox, scalezthcheckbox};
  for (int i = 0; i < 4; ++i) {
    tf->addWidget(use[i], i, 0);
    tf->addWidget(scale[i], i, 1);
  }
  grid->addWidget(thermal, 1, 0);
  grid->setRowStretch(2, 1);
}

void Tlosseditorform::FillFixedLists() {
  const int modulation = modulationbox->currentIndex(), gating = gatebox->currentIndex(),
            current = DeviceCurrentBox->currentIndex();
  const QSignalBlocker b1(modulationbox), b2(gatebox), b3(DeviceCurrentBox);
  modulationbox->clear();
  for (const char* t : kModulationItems) modulationbox->addItem(qzt(t));
  gatebox->clear();
  for (const char* t : kGatingItems) gatebox->addItem(qzt(t));
  DeviceCurrentBox->clear();
  for (const char* t : kDeviceCurrentItems) DeviceCurrentBox->addItem(qzt(t));
  modulationbox->setCurrentIndex(modulation < 0 ? 2 : modulation);
  gatebox->setCurrentIndex(gating < 0 ? 0 : gating);
  DeviceCurrentBox->setCurrentIndex(current < 0 ? 4 : current);
}

void Tlosseditorform::Retranslate() {
  RetranslateBound(this);
  FillFixedLists();
}

void Tlosseditorform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PageControl->setCurrentIndex(0);
  // A formula that cannot be evaluated does not keep the window from opening.
  try {
    DeviceCurrentBoxChange();
  } catch (const ZephalonError&) {
  }
}

void Tlosseditorform::EditChanged() {
  RunCommand([this] { ValueChanged(); });
}

void Tlosseditorform::DeviceCurrentBoxChange() {
  const int item = DeviceCurrentBox->currentIndex();
  if (item >= 0 && item <= 6) {
    const bool branch = item <= 2;
    const bool ac = item >= 4;
    for (QWidget* w : std::initializer_list<QWidget*>{modulationbox, gatebox, SemiconductorLevelBox,
                                                      InvertModulationCheck, AboveOneToZeroCheckbox,
                                                      DuringNegativeHalfwaveCheckbox})
      w->setEnabled(ac);
    DCDCNumberBox->setEnabled(item <= 3 || item == 6);
    EditOwnEquationBtn->setEnabled(item == 5);
    for (QWidget* w : std::initializer_list<QWidget*>{UseOwnDCModulationCheckbox, EditOwnDCModulationBtn,
                                                      UseNegativeCurrentCheckbox, ExchangeSwOnOffCurrentCheckbox})
      w->setEnabled(branch);
    DeviceCurrentScaleEdit->setEnabled(item != 6);
    for (QWidget* w : std::initializer_list<QWidget*>{DeviceCurrentOffsetEdit, DutyCycleScaleEdit, DutyCycleOffsetEdit})
      w->setEnabled(item == 4 || item == 5);
  }
  ValueChanged();
}

void Tlosseditorform::ValueChanged() {
  if (GUIUpdate || !LossFraction) return;
  TLossFraction& lf = *LossFraction;
  lf.Description = DescriptionEdit->text().toStdString();
  // A list without a selection (no item for the stored number) leaves the
  // number as stored.
  auto item = [](QComboBox* box, uint8_t& field, int offset) {
    if (box->currentIndex() >= 0) field = static_cast<uint8_t>(box->currentIndex() + offset);
  };
  item(modulationbox, lf.TypeOfModulation, 0);
  item(gatebox, lf.TypeOfGating, 0);
  lf.DuringNegativeHalfwave = DuringNegativeHalfwaveCheckbox->isChecked();
  lf.Inverted = InvertModulationCheck->isChecked();
  item(DeviceCurrentBox, lf.DeviceCurrentType, 0);
  lf.DeviceCurrentUseOwnDCEquation = UseOwnDCModulationCheckbox->isChecked();
  lf.DeviceCurrentScale = DeviceCurrentScaleEdit->value();
  lf.DeviceCurrentOffset = DeviceCurrentOffsetEdit->value();
  lf.DutyCycleScale = DutyCycleScaleEdit->value();
  lf.DutyCycleOffset = DutyCycleOffsetEdit->value();
  item(SemiconductorLevelBox, lf.UseLevelNumber, 1);
  item(DCDCNumberBox, lf.UseDCDCNumber, 0);
  lf.AboveOneToZero = AboveOneToZeroCheckbox->isChecked();
  lf.CalcSwitchingLossesForAllDC = CalcSwitchingLossesForAllDCCheckBox->isChecked();

  if (CircuitData && !CircuitData->DCDCs.empty() && lf.UseDCDCNumber < CircuitData->DCDCs.size()) {
    const TDCDC& stage = CircuitData->DCDCs[lf.UseDCDCNumber];
    if (!UseNegativeCurrentCheckbox->isChecked()) {
      lf.UseNegativeCurrent = false;
    } else if (Lower(stage.DCDCType).find("ccm") != std::string::npos) {
      lf.UseNegativeCurrent = true;
    } else {
      lf.UseNegativeCurrent = false;
      Prompts().ShowMessage(qzt("Warnung: Der gewählte DCDC-Wandlertyp für \"") +
                            QString::fromStdString(stage.Description) +
                            qzt("\" erlaubt keine negativen Drosselströme.") + QStringLiteral("\n\n") +
                            qzt("Bitte konfigurieren Sie den DCDC-Wandler im Hauptfenster so, dass er bei allen "
                                "Betriebspunkten einen kontinuierlichen Drosselstrom erlaubt (nur CCM)"));
      UseNegativeCurrentCheckbox->setChecked(false);
    }
  }

  lf.ExchangeSwitchOnOffCurrent = ExchangeSwOnOffCurrentCheckbox->isChecked();
  lf.CalcConductionLosses = CalcConductionLossesCheckbox->isChecked();
  lf.ScaleConductionLosses = ConductionLossScaleEdit->value();
  lf.CalcSwitchingOnLosses = CalcSwitchingOnLossesCheckbox->isChecked();
  lf.CalcSwitchingOffLosses = CalcSwitchingOffLossesCheckbox->isChecked();
  lf.CalcSwitchingRecLosses = CalcSwitchingRecLossesCheckbox->isChecked();
  lf.SwitchingVoltage = SwitchingVoltageEdit->text().toStdString();
  lf.SwitchingFrequency = SwitchingFrequencyEdit->text().toStdString();
  lf.CurrentRipple = CurrentRippleEdit->text().toStdString();
  lf.ScaleSwitchingOnLosses = SwitchingOnLossScaleEdit->value();
  lf.ScaleSwitchingOffLosses = SwitchingOffLossScaleEdit->value();
  lf.ScaleSwitchingRecLosses = SwitchingRecLossScaleEdit->value();
  lf.UseRth1 = rth1checkbox->isChecked();
  lf.UseRth2 = rth2checkbox->isChecked();
  lf.UseRth3 = rth3checkbox->isChecked();
  lf.UseZth = zthcheckbox->isChecked();
  lf.ScaleRth1 = scalerth1checkbox->isChecked();
  lf.ScaleRth2 = scalerth2checkbox->isChecked();
  lf.ScaleRth3 = scalerth3checkbox->isChecked();
  lf.ScaleZth = scalezthcheckbox->isChecked();
  BorderL_ = BorderLEdit->value();
  BorderR_ = BorderREdit->value();
  lf.IntegrationBorderL = BorderL_ * std::numbers::pi;
  lf.IntegrationBorderR = BorderR_ * std::numbers::pi;

  GroupBox7->setVisible(!UseOwnDCModulationCheckbox->isChecked());
  EvalLossFractionValues(lf, Host().MainParser());
}
