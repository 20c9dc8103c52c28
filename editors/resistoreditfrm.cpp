/*
 * Edits one resistor in place. A change in an edit or the check box passes through
 * DeviceNameEditChange to StoreGUIValues, which writes these controls into the device and then
 * calls RefreshGUI, so controls and preview are redrawn from what was stored. Two flags keep this
 * loop in order: UpdateGUI drops the change signals that RefreshGUI causes itself, and
 * choosingPreset_ holds back the warning while a preset sets its three fields one after another.
 * Device has to be set before the dialog is shown; while it is null, storing and refreshing do
 * nothing.
 */
#include "editors/resistoreditfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "editors/editorvalues.h"
#include "engine/curves.h"
#include "engine/helpers.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

Tresistoreditform* resistoreditform = nullptr;

// A row's position is also its index in PresetBox, so rows and box items must stay in the same
// order. The zeros of a header row are never used, because PresetBoxChange skips headers. Adding a
// row means changing the 19 here, in the header and in PresetBoxChange, and perhaps the
// constructor's initial index 4 (Kupfer).
const Tresistoreditform::Material Tresistoreditform::kMaterials[19] = {
    {zt_noop("- Reine Metalle -"), true, 0, 0, 0},
    {zt_noop("Aluminium"), false, 0.0265, 0.0039, 20},
    {zt_noop("Eisen"), false, 0.125, 0.0056, 20},
    {zt_noop("Gold"), false, 0.02214, 0.0039, 20},
    {zt_noop("Kupfer"), false, 0.01678, 0.00393, 20},
    {zt_noop("Nickel"), false, 0.0693, 0.0067, 20},
    {zt_noop("Platin"), false, 0.105, 0.0038, 20},
    {zt_noop("Silber"), false, 0.01587, 0.0038, 20},
    {zt_noop("Tantal"), false, 0.056, 0.0033, 20},
    {zt_noop("Wolfram"), false, 0.0528, 0.0041, 20},
    {zt_noop("- Legierungen -"), true, 0, 0, 0},
    {zt_noop("Konstantan"), false, 0.5, 0.00005, 20},
    {zt_noop("Messing"), false, 0.07, 0.0015, 20},
    {zt_noop("Stahl"), false, 0.15, 0.0056, 20},
    {zt_noop("- Nichtmetalle -"), true, 0, 0, 0},
    {zt_noop("Kohlenstoff"), false, 35, -0.0002, 20},
    {zt_noop("Graphit"), false, 8, -0.0002, 20},
    {zt_noop("Germanium"), false, 460000, -0.048, 20},
    {zt_noop("Silizium"), false, 625000000, -0.075, 20},
};

namespace {

QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// The order of the calls matters: QDoubleSpinBox rounds to its decimals and clamps to its range.
// With the default two decimals a value of 0.01678 would become 0.02, and with the default range
// anything above 99.99 would be cut.
QDoubleSpinBox* Spin(QWidget* parent, int decimals, double step, double min, double max, double value) {
  auto* s = new QDoubleSpinBox(parent);
  s->setDecimals(decimals);
  s->setSingleStep(step);
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

// An edit with its unit label after it.
QWidget* WithUnit(QWidget* parent, QWidget* edit, const QString& unit) {
  auto* w = new QWidget(parent);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  // The layout makes the edit a child of w; stretch 1 gives the edit the spare width, while the
  // unit label keeps its natural size.
  h->addWidget(edit, 1);
  h->addWidget(new QLabel(unit, w));
  return w;
}

}  // namespace

// Builds the controls, gives them their initial values and connects the signals last, so that
// nothing set up here runs a command.
Tresistoreditform::Tresistoreditform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("resistoreditform"));
  BindText(this, "Eigenschaften von Widerstand");
  resize(500, 560);
  auto* v = new QVBoxLayout(this);

  auto* basics = new QGroupBox(this);
  BindText(basics, " Grundeinstellungen ");
  auto* bf = new QFormLayout(basics);
  DeviceNameEdit = new QLineEdit(basics);
  DeviceBezeichnungEdit = new QLineEdit(basics);
  constexpr double unbounded = 1e12;
  LengthEdit = Spin(basics, 3, 0.01, 0.01, unbounded, 1);
  AreaEdit = Spin(basics, 3, 0.01, 0.01, unbounded, 1);
  bf->addRow(Label(basics, zt_noop("Name:")), DeviceNameEdit);
  bf->addRow(Label(basics, zt_noop("Bezeichnung:")), DeviceBezeichnungEdit);
  bf->addRow(Label(basics, zt_noop("Leitungslänge:")), WithUnit(basics, LengthEdit, QStringLiteral("m")));
  bf->addRow(Label(basics, zt_noop("Leitungsquerschnitt:")), WithUnit(basics, AreaEdit, QStringLiteral("mm²")));
  v->addWidget(basics);

  auto* material = new QGroupBox(this);
  BindText(material, " Materialeigenschaften ");
  auto* mf = new QFormLayout(material);
  PresetBox = new QComboBox(material);
  PresetBox->setMaxVisibleItems(20);
  RhoEdit = Spin(material, 6, 0.00001, -unbounded, unbounded, 0.01678);
  CoefficientEdit = Spin(material, 6, 0.00001, -unbounded, unbounded, 0.00393);
  TemperatureEdit = new QSpinBox(material);
  TemperatureEdit->setRange(-100000, 100000);
  TemperatureEdit->setValue(20);
  mf->addRow(Label(material, zt_noop("Voreinstellungen:")), PresetBox);
  mf->addRow(Label(material, zt_noop("Spez. Widerstand ρ:")), WithUnit(material, RhoEdit, QStringLiteral("Ω*mm²/m")));
  mf->addRow(Label(material, zt_noop("Temperaturkoeffizient:")),
             WithUnit(material, CoefficientEdit, QStringLiteral("1/K")));
  mf->addRow(Label(material, zt_noop("Temperatur für ρ:")), WithUnit(material, TemperatureEdit, QStringLiteral("°C")));
  v->addWidget(material);

  auto* ac = new QGroupBox(this);
  BindText(ac, " Zusätzliche Einstellungen für AC-Drosseln ");
  auto* af = new QGridLayout(ac);
  UseACLossEstimationCheckbox = new QCheckBox(ac);
  BindText(UseACLossEstimationCheckbox, "AC-Verlustabschätzung verwenden");
  // The AC share is a share of the DC losses: 0 to 100 %.
  PercentOfLossesEdit = Spin(ac, 2, 0.01, 0, 100, 20);
  af->addWidget(UseACLossEstimationCheckbox, 0, 0, 1, 2);
  af->addWidget(PercentOfLossesEdit, 1, 0);
  af->addWidget(Label(ac, zt_noop("% der Kupferverluste als AC-Verluste hinzurechnen")), 1, 1);
  af->setColumnStretch(1, 1);
  v->addWidget(ac);

  auto* preview = new QGroupBox(this);
  BindText(preview, " Vorschau ");
  auto* pv = new QVBoxLayout(preview);
  // Placeholders, shown until RefreshGUI has a device to calculate with.
  Label15 = new QLabel(QStringLiteral("R(25°C, 1m, 1mm²) = ... Ω"), preview);
  Label16 = new QLabel(QStringLiteral("R(100°C, 1m, 1mm²) = ... Ω"), preview);
  NegativeLbl = new QLabel(preview);
  BindText(NegativeLbl, "Der Widerstand wird zwischen 25 °C und 100 °C negativ!");
  NegativeLbl->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0); font-weight: bold;"));
  NegativeLbl->setWordWrap(true);
  NegativeLbl->hide();
  pv->addWidget(Label15);
  pv->addWidget(Label16);
  pv->addWidget(NegativeLbl);
  v->addWidget(preview);
  v->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OKBtn = new QPushButton(this);
  BindText(OKBtn, "OK");
  CancelBtn = new QPushButton(this);
  BindText(CancelBtn, "Abbrechen");
  // Enter and Escape are handled on key release in the edits, as clicks.
  for (QPushButton* b : {OKBtn, CancelBtn}) {
    // Buttons in a QDialog are auto-default unless told otherwise. Enter would then click on the
    // key press already, before eventFilter sees the release.
    b->setAutoDefault(false);
    b->setDefault(false);
    buttons->addWidget(b);
  }
  v->addLayout(buttons);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  FillPresets();
  // Index 4 is Kupfer, whose 0.01678, 0.00393 and 20 are the initial values of the three material
  // edits. It is set before PresetBox is connected, so no preset is applied.
  PresetBox->setCurrentIndex(4);

  // One handler serves all these controls: whichever of them changed, the whole set is stored.
  auto changed = [this] { RunCommand([this] { DeviceNameEditChange(); }); };
  for (QLineEdit* e : {DeviceNameEdit, DeviceBezeichnungEdit}) {
    connect(e, &QLineEdit::textChanged, this, changed);
    e->installEventFilter(this);
  }
  for (QDoubleSpinBox* s : {LengthEdit, AreaEdit, RhoEdit, CoefficientEdit, PercentOfLossesEdit}) {
    connect(s, &QDoubleSpinBox::valueChanged, this, changed);
    s->installEventFilter(this);
  }
  connect(TemperatureEdit, &QSpinBox::valueChanged, this, changed);
  TemperatureEdit->installEventFilter(this);
  connect(UseACLossEstimationCheckbox, &QCheckBox::toggled, this, changed);
  connect(PresetBox, &QComboBox::currentIndexChanged, this, [this] { RunCommand([this] { PresetBoxChange(); }); });
}

// Rebuilds the items in the current language and keeps the chosen row. Signals are blocked because
// clearing and reselecting would otherwise run PresetBoxChange, which would overwrite the device's
// material values with the preset's.
void Tresistoreditform::FillPresets() {
  const int index = PresetBox->currentIndex();
  const QSignalBlocker block(PresetBox);
  PresetBox->clear();
  for (const Material& m : kMaterials) PresetBox->addItem(qzt(m.name));
  PresetBox->setCurrentIndex(index);
}

// The box items and the preview lines are composed in code, so they are rebuilt separately after
// the bound texts.
void Tresistoreditform::Retranslate() {
  RetranslateBound(this);
  FillPresets();
  RefreshGUI();
}

// Refreshes at each showing, since Device may have been exchanged or altered in the meantime. The
// identifier is selected so that typing replaces it.
void Tresistoreditform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RefreshGUI();
  DeviceBezeichnungEdit->setFocus();
  DeviceBezeichnungEdit->selectAll();
}

// Sees the events of the edits that installed it as a filter. Returning true ends the key release
// here; Key_Return is the main key, Key_Enter the one on the keypad.
bool Tresistoreditform::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OKBtn->click();
      return true;
    }
    if (key == Qt::Key_Escape) {
      CancelBtn->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// On false the two results must not be used: r25 may already be set when the calculation for 100
// °C fails. Only ZephalonError counts as not computable; other exceptions pass on to the caller.
bool Tresistoreditform::Resistances(double& r25, double& r100) const {
  if (!Device) return false;
  try {
    r25 = CalcResistance(*Device, 25);
    r100 = CalcResistance(*Device, 100);
    return true;
  } catch (const ZephalonError&) {
    return false;
  }
}

// A resistance that cannot be computed counts as not negative.
bool Tresistoreditform::Negative() const {
  double r25 = 0, r100 = 0;
  // The resistance is linear in the temperature: both ends tell.
  return Resistances(r25, r100) && (r25 < 0 || r100 < 0);
}

void Tresistoreditform::RefreshGUI() {
  if (!Device) return;
  // While the guard lives, the signals of the setters below are ignored. Otherwise the first
  // setText that changes a text would call StoreGUIValues, which would write the old contents of
  // the controls not yet refreshed over the device.
  GuiGuard guard(UpdateGUI);
  const TDevice& d = *Device;
  const TResistorLosses& r = d.ResistorLosses;
  DeviceNameEdit->setText(QString::fromStdString(d.Name));
  DeviceBezeichnungEdit->setText(QString::fromStdString(d.Identifier));
  // A spin box rounds and clamps what it is given: a length of 1.23456 shows as 1.235, one of
  // 0.0004 as 0.01. A control can therefore differ from the device without any user input.
  LengthEdit->setValue(r.Length);
  AreaEdit->setValue(r.Area);
  RhoEdit->setValue(r.Rho);
  CoefficientEdit->setValue(r.Coefficient);
  TemperatureEdit->setValue(r.Temperature);
  UseACLossEstimationCheckbox->setChecked(r.UseACLossEstimation);
  PercentOfLossesEdit->setValue(r.PercentOfDCLosses);

  // The preview reads the device alone, so it shows what will be calculated.
  const char sep = UserLocaleSeparator();
  const QString length = QString::fromStdString(FormatFixed(r.Length, 15, 2, sep));
  const QString area = QString::fromStdString(FormatFixed(r.Area, 15, 2, sep));
  double r25 = 0, r100 = 0;
  const bool ok = Resistances(r25, r100);
  auto text = [&](const char* head, double R) {
    return QString::fromUtf8(head) + length + QStringLiteral("m, ") + area + QStringLiteral("mm²) = ") +
           (ok ? QString::fromStdString(FormatEngineering(3, false, R, sep)) : QStringLiteral("- ")) +
           QStringLiteral("Ω");
  };
  Label15->setText(text("R(25°C, ", r25));
  Label16->setText(text("R(100°C, ", r100));
  // Without ok the two numbers mean nothing, so neither warning nor colour appears.
  const bool negative = ok && (r25 < 0 || r100 < 0);
  NegativeLbl->setVisible(negative);
  const QString colour = negative ? QStringLiteral("color: rgb(200, 0, 0);") : QString();
  // Each line is coloured by its own value: with 2 Ω at 25 °C and -1 Ω at 100 °C only the second
  // turns red, while the warning shows for both. An empty style sheet restores the normal colour.
  Label15->setStyleSheet(ok && r25 < 0 ? colour : QString());
  Label16->setStyleSheet(ok && r100 < 0 ? colour : QString());
}

// Speaks up only at the change from not negative to negative, so further typing in a value that is
// already negative does not bring the message again.
void Tresistoreditform::ReportNegative(bool wasNegative) {
  if (!wasNegative && Negative())
    Prompts().ShowMessage(qzt("Der Widerstand wird zwischen 25 °C und 100 °C negativ!") + QStringLiteral("\n\n") +
                          qzt("Bitte prüfen Sie den spezifischen Widerstand und den Temperaturkoeffizienten."));
}

void Tresistoreditform::StoreGUIValues() {
  if (!Device) return;
  // Must be asked before the device is written, because Negative reads the device and not the
  // controls.
  const bool wasNegative = Negative();
  TDevice& d = *Device;
  TResistorLosses& r = d.ResistorLosses;
  d.Name = DeviceNameEdit->text().toStdString();
  d.Identifier = DeviceBezeichnungEdit->text().toStdString();
  r.Length = Kept(r.Length, LengthEdit);
  r.Area = Kept(r.Area, AreaEdit);
  r.Rho = Kept(r.Rho, RhoEdit);
  r.Coefficient = Kept(r.Coefficient, CoefficientEdit);
  // Compares with what the box can show of the stored value. A stored 200000 appears as 100000; as
  // long as the box stays there, 200000 is kept, and an entry of 50 replaces it.
  if (TemperatureEdit->value() != std::clamp(r.Temperature, TemperatureEdit->minimum(), TemperatureEdit->maximum()))
    r.Temperature = TemperatureEdit->value();
  r.UseACLossEstimation = UseACLossEstimationCheckbox->isChecked();
  r.PercentOfDCLosses = Kept(r.PercentOfDCLosses, PercentOfLossesEdit);
  RefreshGUI();
  // During a preset the device briefly mixes new and old material values; PresetBoxChange reports
  // once at the end instead.
  if (!choosingPreset_) ReportNegative(wasNegative);
}

void Tresistoreditform::DeviceNameEditChange() {
  if (UpdateGUI) return;
  StoreGUIValues();
}

// Applies the chosen material to the device. A header, an empty selection or a null device changes
// no values.
void Tresistoreditform::PresetBoxChange() {
  const int index = PresetBox->currentIndex();
  const bool wasNegative = Negative();
  if (index >= 0 && index < 19 && !kMaterials[index].header && Device) {
    const Material& m = kMaterials[index];
    {
      // Each setValue that changes its box stores at once through the connected signal, so the
      // guard must cover all three.
      GuiGuard guard(choosingPreset_);
      RhoEdit->setValue(m.rho);
      CoefficientEdit->setValue(m.coefficient);
      TemperatureEdit->setValue(m.temperature);
    }
    // An edit that already showed the material's value stored nothing: the
    // material's own values count.
    Device->ResistorLosses.Rho = m.rho;
    Device->ResistorLosses.Coefficient = m.coefficient;
    Device->ResistorLosses.Temperature = m.temperature;
  }
  // The direct writes above send no signal, so the controls and the preview are brought up to date
  // here.
  RefreshGUI();
  ReportNegative(wasNegative);
}
