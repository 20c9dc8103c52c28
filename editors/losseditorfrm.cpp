/*
 * Edits one loss fraction in place through a dialog of three tabs. Changes in the controls end in
 * ValueChanged, which copies the controls into LossFraction, evaluates it, and refreshes the
 * thermal preview and the curve views. While GUIUpdate is set, ValueChanged returns at once, so
 * code that sets controls itself holds that flag. The integration borders are kept in units of π
 * in the form (BorderL_, BorderR_) and in radians in the fraction. Views are computed on each
 * change but drawn only while their tab shows; a stale flag makes the tab switch catch up.
 */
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
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>
#include <cctype>
#include <cmath>
#include <numbers>

#include "editors/editorvalues.h"
#include "engine/formulavars.h"
#include "engine/host.h"
#include "engine/losses.h"
#include "engine/curves.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "engine/waveforms.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/formula/parser.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

Tlosseditorform* losseditorform = nullptr;

// The position in this list is the number stored in TypeOfModulation, so inserting or reordering
// entries changes the meaning of fractions already stored. FillFixedLists also relies on it: index
// 2 is the selection it falls back to.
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

// The position is the value stored in TypeOfGating; entry 0, no gating, is the fallback selection
// in FillFixedLists.
const char* const Tlosseditorform::kGatingItems[4] = {
    zt_noop("Gating deaktiviert"),
    zt_noop("Gate offen, wenn U[k-1] < Uac <= U[k]"),
    zt_noop("Gate offen, wenn 0 <= Uac <= U[k]"),
    zt_noop("Gate offen, wenn Uac > U[k]"),
};

// The position is stored as DeviceCurrentType, and DeviceCurrentBoxChange and showEvent compare
// against fixed positions: 0 to 2 are the currents of a DC-DC stage's parts, 3 the DC link, 4 the
// AC output, 5 the user's own formula, 6 the plugin losses. A new entry in the middle would break
// those tests.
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

// The state is set while the form is being built, before the constructor connects the signals, so
// it does not reach ValueChanged.
QCheckBox* Check(QWidget* parent, const char* german, bool on, const char* tip = nullptr) {
  auto* c = new QCheckBox(parent);
  BindText(c, german);
  if (tip) BindTip(c, tip);
  c->setChecked(on);
  return c;
}

// The order of the setters matters: QDoubleSpinBox rounds range and value to its current decimals
// and clamps the value to its current range. With the defaults of two decimals and a maximum of
// 99.99, a value set first could be cut. The upper limit is 1e9 for each box made here; the border
// edits lower it afterwards.
QDoubleSpinBox* Spin(QWidget* parent, int decimals, double step, double min, double value, const char* tip) {
  auto* s = new QDoubleSpinBox(parent);
  s->setDecimals(decimals);
  s->setSingleStep(step);
  s->setRange(min, 1e9);
  s->setValue(value);
  if (tip) BindTip(s, tip);
  return s;
}

// The text is taken as it is, without translation, because it is mostly a formula whose names must
// not change with the language. Unlike in Spin, the tip is expected to be given.
QLineEdit* Line(QWidget* parent, const char* text, const char* tip) {
  auto* e = new QLineEdit(QString::fromUtf8(text), parent);
  BindTip(e, tip);
  return e;
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative arguments other than EOF, and a plain char may be
  // negative for bytes of UTF-8 text, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Compiles a formula against the preset's variables (commas read as decimal
// points); FormulaError when it does not compile.
void CompileFormula(const TCircuitData& circuit, const std::string& text) {
  // This is the host's shared parser, so each check replaces its variables and its expression.
  // Code that evaluates afterwards sets the circuit variables again instead of relying on what was
  // left here.
  FormulaParser& parser = Host().MainParser();
  SetCircuitVariables(circuit, parser, 0);
  std::string prepared = text;
  // Only the copy is changed: "0,5*Uin" compiles as "0.5*Uin", while callers store the text as it
  // was typed. Since each comma is replaced, a comma cannot separate function arguments in these
  // formulas.
  std::replace(prepared.begin(), prepared.end(), ',', '.');
  parser.SetExpression(prepared);
  parser.Compile();
}

// Without a circuit there are no variables to check against, so the text is accepted. A result of
// false therefore also tells the caller that the circuit pointer is not null, which
// FormulaEditFinished uses.
bool Compiles(const TCircuitData* circuit, const std::string& text) {
  if (!circuit) return true;
  try {
    CompileFormula(*circuit, text);
    return true;
  } catch (const FormulaError&) {
    return false;
  }
}

QString Fixed(double value, int digits) { return QString::fromStdString(FormatFixed(value, 15, digits, UserLocaleSeparator())); }

// Smallest distance of the two borders, in units of π (the edits' resolution).
constexpr double kBorderGap = 1e-6;

}  // namespace

// With WA_OpaquePaintEvent Qt does not clear the background before painting, so paintEvent has to
// cover the whole rectangle in each of its branches, also while there is no picture yet.
TLossPaintBox::TLossPaintBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TLossPaintBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (Picture.isNull()) {
    p.fillRect(rect(), Qt::white);
    return;
  }
  // Draws the finished picture scaled to the widget, so a repaint costs no new calculation and a
  // picture of another size still fills the box.
  p.drawImage(rect(), Picture);
}

void TLossPaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (OnResize) OnResize();
}

// The mouse handlers are optional; PaintBox1 has none. The base method is not called, so the event
// stays accepted and does not travel on to the parent widget.
void TLossPaintBox::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(event);
}

// Mouse tracking is off by default, so Qt sends moves only while a button is held, which is what
// the dragging in PaintBox2MouseMove expects.
void TLossPaintBox::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event);
}

void TLossPaintBox::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(event);
}

// The order is build, fill, connect: the tabs create the controls, FillFixedLists gives the fixed
// lists their items, and only then are the signals connected. Start values set on the way thus do
// not run ValueChanged against a form that is half built.
Tlosseditorform::Tlosseditorform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("losseditorform"));
  BindText(this, "Verlusteditor");
  resize(1400, 800);
  auto* v = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  auto* first = new QWidget(PageControl);
  auto* second = new QWidget(PageControl);
  auto* third = new QWidget(PageControl);
  PageControl->addTab(first, QString());
  PageControl->addTab(second, QString());
  PageControl->addTab(third, QString());
  BindTab(PageControl, 0, "Grundeinstellungen");
  BindTab(PageControl, 1, "Erweiterte Einstellungen");
  BindTab(PageControl, 2, "DutyCycle-Übersicht");
  BuildFirstTab(first);
  BuildSecondTab(second);
  BuildOverviewTab(third);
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
  for (QComboBox* b : {SemiconductorLevelBox, modulationbox, gatebox})
    connect(b, &QComboBox::currentIndexChanged, this, changed);
  // The flag has to be set before EditChanged, because ValueChanged reads and clears it within
  // that same call. A selection made by code under GUIUpdate does not count as a request by the
  // user.
  connect(DCDCNumberBox, &QComboBox::currentIndexChanged, this, [this] {
    if (!GUIUpdate) negativeCurrentAsked_ = true;
    EditChanged();
  });
  // Changing the current type also changes which controls are enabled, so it takes its own path,
  // which ends in ValueChanged as well. Evaluating the formula can throw, and an exception must
  // not leave a Qt slot, hence RunCommand.
  connect(DeviceCurrentBox, &QComboBox::currentIndexChanged, this, [this] { RunCommand([this] { DeviceCurrentBoxChange(); }); });
  for (QDoubleSpinBox* s : {DeviceCurrentScaleEdit, DeviceCurrentOffsetEdit, DutyCycleScaleEdit, DutyCycleOffsetEdit,
                            ConductionLossScaleEdit, SwitchingOnLossScaleEdit, SwitchingOffLossScaleEdit,
                            SwitchingRecLossScaleEdit})
    connect(s, &QDoubleSpinBox::valueChanged, this, changed);
  // The borders do not go straight to EditChanged: BorderEditChanged first restores the order left
  // before right, so that ValueChanged does not store a reversed interval from an edit.
  connect(BorderLEdit, &QDoubleSpinBox::valueChanged, this, [this] { BorderEditChanged(true); });
  connect(BorderREdit, &QDoubleSpinBox::valueChanged, this, [this] { BorderEditChanged(false); });
  // Only ticking the box asks for negative current; unticking it is stored without any warning.
  connect(UseNegativeCurrentCheckbox, &QCheckBox::toggled, this, [this](bool on) {
    if (!GUIUpdate && on) negativeCurrentAsked_ = true;
    EditChanged();
  });
  for (QCheckBox* c : {ExchangeSwOnOffCurrentCheckbox, UseOwnDCModulationCheckbox,
                       InvertModulationCheck, AboveOneToZeroCheckbox, CalcSwitchingLossesForAllDCCheckBox,
                       DuringNegativeHalfwaveCheckbox, CalcConductionLossesCheckbox, CalcSwitchingOnLossesCheckbox,
                       CalcSwitchingOffLossesCheckbox, CalcSwitchingRecLossesCheckbox, rth1checkbox, rth2checkbox,
                       rth3checkbox, zthcheckbox, scalerth1checkbox, scalerth2checkbox, scalerth3checkbox,
                       scalezthcheckbox})
    connect(c, &QCheckBox::toggled, this, changed);
  // Formulas are taken over on editingFinished rather than on each keystroke, since a half typed
  // formula would rarely compile. Member pointers are used instead of addresses because
  // LossFraction is looked up when the signal arrives, so another fraction may be set after
  // construction.
  const std::pair<QLineEdit*, std::string TLossFraction::*> formulas[] = {
      {SwitchingVoltageEdit, &TLossFraction::SwitchingVoltage},
      {SwitchingFrequencyEdit, &TLossFraction::SwitchingFrequency},
      {CurrentRippleEdit, &TLossFraction::CurrentRipple}};
  for (auto [edit, field] : formulas)
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field] {
      if (LossFraction) FormulaEditFinished(edit, LossFraction->*field);
    });
  connect(EditOwnEquationBtn, &QPushButton::clicked, this, Command([this] { EditOwnEquationBtnClick(); }));
  connect(EditOwnDCModulationBtn, &QPushButton::clicked, this, Command([this] { EditOwnDCModulationBtnClick(); }));

  connect(PageControl, &QTabWidget::currentChanged, this, [this] {
    // The views were already computed when the change was made, but not drawn. Drawing is made up
    // for when the tab opens; the flags spare the work when nothing has changed since the last
    // drawing.
    if (periodViewsStale_ && PaintBox2->isVisible()) PaintBox2Paint();
    if (levelViewsStale_ && PaintBox3->isVisible()) PaintLevelViews();
  });
  // Both period views are drawn in one pass and share the horizontal axis of PaintBox2, so a
  // resize of either box redraws the pair.
  PaintBox1->OnResize = [this] { PaintBox2Paint(); };
  PaintBox2->OnResize = [this] { PaintBox2Paint(); };
  PaintBox3->OnPaint = PaintBox4->OnPaint = [this] { PaintLevelViews(); };
  PaintBox2->OnMouseDown = [this](QMouseEvent* e) { PaintBox2MouseDown(e->position().toPoint()); };
  PaintBox2->OnMouseMove = [this](QMouseEvent* e) {
    PaintBox2MouseMove(e->position().toPoint(), e->buttons(), e->modifiers());
  };
  // Only the release runs as a command: it ends in ValueChanged, which may rethrow a failed
  // evaluation, whereas press and move just update the views and the edits.
  PaintBox2->OnMouseUp = [this](QMouseEvent*) { RunCommand([this] { PaintBox2MouseUp(); }); };
}

// The settings page on the left is limited in width and has no stretch, so additional window width
// goes to the two curve boxes in the splitter.
void Tlosseditorform::BuildFirstTab(QWidget* tab) {
  auto* outer = new QHBoxLayout(tab);
  auto* page = new QWidget(tab);
  page->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
  page->setMaximumWidth(760);
  outer->addWidget(page, 0);
  auto* grid = new QGridLayout(page);

  QGroupBox* general = Group(page, zt_noop(" Allgemeine Einstellungen "));
  auto* gf = new QFormLayout(general);
  DescriptionEdit = Line(general, "Neuer Verlustanteil", zt_noop("Beschreibung für den aktuellen Verlustanteil"));
  // Replaces the literal by its translation. The text is set once and not bound, because it is the
  // user's own content from then on and a change of language must not overwrite it.
  DescriptionEdit->setText(qzt("Neuer Verlustanteil"));
  SemiconductorLevelBox = new QComboBox(general);
  BindTip(SemiconductorLevelBox, "Wahl des Spannungslevels (für Multilevel-Inverter)");
  DCDCNumberBox = new QComboBox(general);
  // Disabled only as a start state, like the other controls switched off in this method;
  // DeviceCurrentBoxChange sets the real state from the selected current when the form is shown.
  DCDCNumberBox->setEnabled(false);
  BindTip(DCDCNumberBox, "Auswahl möglicher DCDC-Konverter, welche im Hauptfenster definiert wurden");
  gf->addRow(Label(general, zt_noop("Beschreibung:")), DescriptionEdit);
  gf->addRow(Label(general, zt_noop("Level-Nr.:")), SemiconductorLevelBox);
  gf->addRow(Label(general, zt_noop("DCDC-Konverter:")), DCDCNumberBox);
  grid->addWidget(general, 0, 0);

  QGroupBox* current = Group(page, zt_noop(" Bauteilstrom "));
  auto* cf = new QFormLayout(current);
  cf->setRowWrapPolicy(QFormLayout::WrapLongRows);
  DeviceCurrentBox = new QComboBox(current);
  BindTip(DeviceCurrentBox, "Strom, welcher als Basis für die Verlustberechnung verwendet wird");
  // Scales start at 0 and so cannot turn a current round, while the offset below may go down to
  // -1e9.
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
  mf->setRowWrapPolicy(QFormLayout::WrapLongRows);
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
  // Both borders lie within one period, 0 to 2π, the left one first.
  BorderLEdit = Spin(GroupBox7, 6, 0.05, 0, 0, nullptr);
  // The edit counts in units of π, so 2 stands for 2π. Spin has set the maximum to 1e9, which is
  // why it is lowered here. With the start values 0 and 1 the interval covers the first half
  // period.
  BorderLEdit->setMaximum(2);
  BorderREdit = Spin(GroupBox7, 6, 0.01, 0, 1, nullptr);
  BorderREdit->setMaximum(2);
  bf->addWidget(Label(GroupBox7, zt_noop("Linke Integralgrenze:")), 0, 0);
  bf->addWidget(BorderLEdit, 0, 1);
  bf->addWidget(new QLabel(QStringLiteral("π"), GroupBox7), 0, 2);
  bf->addWidget(Label(GroupBox7, zt_noop("Rechte Integralgrenze:")), 1, 0);
  bf->addWidget(BorderREdit, 1, 1);
  bf->addWidget(new QLabel(QStringLiteral("π"), GroupBox7), 1, 2);
  bf->addWidget(Label(GroupBox7, zt_noop("Aktueller Wert D(t):")), 2, 0);
  actualdvaluelbl = new QLabel(QStringLiteral("0,00"), GroupBox7);
  bf->addWidget(actualdvaluelbl, 2, 1);
  grid->addWidget(GroupBox7, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);

  // The duty cycle box lies above the current box with the same width, so that the common time
  // axis lines up between the two.
  Splitter1 = new QSplitter(Qt::Vertical, tab);
  PaintBox1 = new TLossPaintBox(Splitter1);
  PaintBox2 = new TLossPaintBox(Splitter1);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox2->setObjectName(QStringLiteral("PaintBox2"));
  for (TLossPaintBox* b : {PaintBox1, PaintBox2}) {
    b->setMinimumSize(200, 120);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  Splitter1->addWidget(PaintBox1);
  Splitter1->addWidget(PaintBox2);
  outer->addWidget(Splitter1, 1);
}

// Both boxes have a fixed size, so this tab needs no resize handler like the one for the period
// views; the constructor connects just their paint callback.
void Tlosseditorform::BuildOverviewTab(QWidget* page) {
  auto* v = new QVBoxLayout(page);
  PaintBox3 = new DiagramBox(page);
  PaintBox4 = new DiagramBox(page);
  PaintBox3->setObjectName(QStringLiteral("PaintBox3"));
  PaintBox4->setObjectName(QStringLiteral("PaintBox4"));
  for (DiagramBox* b : {PaintBox3, PaintBox4}) {
    b->setFixedSize(720, 300);
    v->addWidget(b, 0, Qt::AlignHCenter);
  }
  v->addStretch(1);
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
  // The three defaults are formula texts, not numbers: they are compiled against the preset's
  // variables, and an expression is as valid here as a single name.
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
  // The two arrays are read in parallel, so row i holds the switch and the chip scaling of the
  // same resistance. Both must keep the same order.
  QCheckBox* const use[] = {rth1checkbox, rth2checkbox, rth3checkbox, zthcheckbox};
  QCheckBox* const scale[] = {scalerth1checkbox, scalerth2checkbox, scalerth3checkbox, scalezthcheckbox};
  for (int i = 0; i < 4; ++i) {
    tf->addWidget(use[i], i, 0);
    tf->addWidget(scale[i], i, 1);
  }
  grid->addWidget(thermal, 1, 0);

  QGroupBox* preview = Group(page, zt_noop(" Vorschau für thermische Widerstände "));
  auto* pv = new QVBoxLayout(preview);
  // These texts are placeholders until ThermalPreview fills them in; they stay if no device or
  // fraction is set.
  rth1lbl = new QLabel(QStringLiteral("Rth1 =  ... K/W"), preview);
  rth2lbl = new QLabel(QStringLiteral("Rth2 =  ... K/W"), preview);
  rth3lbl = new QLabel(QStringLiteral("Rth3 =  ... K/W"), preview);
  zth10slbl = new QLabel(QStringLiteral("Rth = Zth(oo s) =  ... K/W"), preview);
  rthsumlbl = new QLabel(QStringLiteral("Rth_sum =  ... K/W"), preview);
  QFont bold = rthsumlbl->font();
  bold.setBold(true);
  rthsumlbl->setFont(bold);
  auto* rule = new QFrame(preview);
  rule->setFrameShape(QFrame::HLine);
  for (QWidget* w : std::initializer_list<QWidget*>{rth1lbl, rth2lbl, rth3lbl, zth10slbl, rule, rthsumlbl})
    pv->addWidget(w);
  grid->addWidget(preview, 2, 0);
  grid->setRowStretch(3, 1);
}

// Fills the three lists whose items do not depend on the preset, once from the constructor and
// again after a change of language. The selection is saved as an index before clearing, which
// works because the order of the items is the same in each language.
void Tlosseditorform::FillFixedLists() {
  const int modulation = modulationbox->currentIndex(), gating = gatebox->currentIndex(),
            current = DeviceCurrentBox->currentIndex();
  // Clearing and refilling moves the current index several times. Without the blockers each move
  // would run ValueChanged, which could store an index from a half filled list in the fraction.
  const QSignalBlocker b1(modulationbox), b2(gatebox), b3(DeviceCurrentBox);
  modulationbox->clear();
  for (const char* t : kModulationItems) modulationbox->addItem(qzt(t));
  gatebox->clear();
  for (const char* t : kGatingItems) gatebox->addItem(qzt(t));
  DeviceCurrentBox->clear();
  for (const char* t : kDeviceCurrentItems) DeviceCurrentBox->addItem(qzt(t));
  // The long item texts show in the open list; the closed box stays narrow.
  for (QComboBox* b : {modulationbox, gatebox, DeviceCurrentBox}) {
    b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    b->setMinimumContentsLength(18);
  }
  // On the first call the boxes are empty and report -1, so the fallbacks apply: standard
  // modulation (2), no gating (0) and AC output current (4). Later calls restore the saved index.
  modulationbox->setCurrentIndex(modulation < 0 ? 2 : modulation);
  gatebox->setCurrentIndex(gating < 0 ? 0 : gating);
  DeviceCurrentBox->setCurrentIndex(current < 0 ? 4 : current);
}

void Tlosseditorform::Retranslate() {
  // The bound texts are handled here; the items of the fixed lists are plain strings, so the lists
  // are refilled afterwards.
  RetranslateBound(this);
  FillFixedLists();
  // The level views carry translated axis titles and legends.
  if (LossFraction) PaintLevelViews(PaintBox3->isVisible());
}

// The controls must already show the values of the fraction at this point: DeviceCurrentBoxChange
// ends in ValueChanged, which writes what the controls hold back into it.
void Tlosseditorform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PageControl->setCurrentIndex(0);
  // A formula that cannot be evaluated does not keep the window from opening:
  // the peak keeps its previous value.
  try {
    DeviceCurrentBoxChange();
  } catch (const ZephalonError&) {
  }
  // Only the own formula has a peak to determine. For the other currents the peak goes back to
  // 1.0, so a value left from a fraction edited before does not reach the views.
  if (LossFraction && LossFraction->DeviceCurrentType == 5 && !LossFraction->DeviceCurrentOwnEquation.empty()) {
    try {
      RecomputeOwnEquationPeak();
    } catch (const ZephalonError&) {
    }
  } else {
    DeviceCurrentOwnEquationPeak = 1.0;
  }
  // DeviceCurrentBoxChange has already computed the views, but possibly with the old peak, so they
  // are computed again now that the peak is settled.
  PaintBox2Paint();
  PaintLevelViews(PaintBox3->isVisible());
}

// ValueChanged may rethrow a failed evaluation. Since this method is called from Qt slots, the
// call is run through RunCommand.
void Tlosseditorform::EditChanged() {
  RunCommand([this] { ValueChanged(); });
}

// Determines the peak of the user's AC current formula, which ViewInput hands to the views. With
// no fraction, no circuit or an empty formula it is 1.0.
void Tlosseditorform::RecomputeOwnEquationPeak() {
  if (!LossFraction || !CircuitData || LossFraction->DeviceCurrentOwnEquation.empty()) {
    DeviceCurrentOwnEquationPeak = 1.0;
    return;
  }
  FormulaParser& parser = Host().MainParser();
  SetCircuitVariables(*CircuitData, parser, 0);
  // If the evaluation throws, the assignment does not happen and the previous peak stays in force.
  DeviceCurrentOwnEquationPeak = FormulaPeakValue(LossFraction->DeviceCurrentOwnEquation, parser);
}

// Enables the controls that matter for the selected current, then stores the choice through
// ValueChanged. Item 1 (diode) opens the DC-DC stage, the own DC modulation and the two inductor
// options, but not the modulation lists. Item 3 (DC link) leaves just the stage and the current
// scale of these. Item 6 (plugin losses) opens both the modulation lists and the stage, but no
// scale or offset.
void Tlosseditorform::DeviceCurrentBoxChange() {
  const int item = DeviceCurrentBox->currentIndex();
  // With no selection (-1) the enabled states stay as they were; ValueChanged still runs and
  // leaves the stored type alone.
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
  // The peak must be known before ValueChanged computes the views. While code loads the controls
  // under GUIUpdate it is skipped, as showEvent determines it later.
  if (item == 5 && !GUIUpdate) RecomputeOwnEquationPeak();
  ValueChanged();
}

namespace {

// Asks for a formula until it compiles or the user cancels.
std::optional<std::string> AskFormula(const TCircuitData* circuit, const char* caption, const char* prompt,
                                      const std::string& current) {
  // The loop starts with the stored formula and afterwards continues with the user's last attempt.
  QString text = QString::fromStdString(current);
  for (;;) {
    const std::optional<QString> answer = Prompts().InputQuery(qzt(caption), qzt(prompt), text);
    if (!answer) return std::nullopt;
    try {
      // Without a circuit the answer is accepted unchecked, in line with Compiles.
      if (circuit) CompileFormula(*circuit, answer->toStdString());
      return answer->toStdString();
    } catch (const FormulaError& e) {
      Prompts().ErrorBox(qzt("Die Formel ist ungültig:") + QLatin1Char(' ') + QString::fromStdString(e.what()));
      // Offers the rejected text again, so that the user can correct it instead of typing it anew.
      text = *answer;
    }
  }
}

}  // namespace

// The new formula is stored first, then its peak is determined, and then ValueChanged redraws the
// views with both. Cancelling the prompt leaves the fraction as it was.
void Tlosseditorform::EditOwnEquationBtnClick() {
  if (!LossFraction) return;
  const auto formula = AskFormula(CircuitData, zt_noop("Eigenen AC-Strom definieren..."),
                                  zt_noop("Bitte geben Sie eine Formel für einen eigenen AC-Strom an:"),
                                  LossFraction->DeviceCurrentOwnEquation);
  if (!formula) return;
  LossFraction->DeviceCurrentOwnEquation = *formula;
  RecomputeOwnEquationPeak();
  ValueChanged();
}

// Works like EditOwnEquationBtnClick, but without a peak to determine, since OwnEquationPeak
// belongs to the AC formula.
void Tlosseditorform::EditOwnDCModulationBtnClick() {
  if (!LossFraction) return;
  const auto formula = AskFormula(CircuitData, zt_noop("Eigene DC-Modulation definieren..."),
                                  zt_noop("Bitte geben Sie eine Formel für eine eigene DC-Modulation an:"),
                                  LossFraction->DeviceCurrentOwnDCEquation);
  if (!formula) return;
  LossFraction->DeviceCurrentOwnDCEquation = *formula;
  ValueChanged();
}

// Takes over a formula edit or puts the stored text back. `stored` refers to the live field of the
// fraction, which still holds the last accepted formula here because ValueChanged has not run for
// the new text. A text equal to the stored one is not checked, so leaving an untouched field
// raises no message.
void Tlosseditorform::FormulaEditFinished(QLineEdit* edit, const std::string& stored) {
  if (GUIUpdate) return;
  const std::string text = edit->text().toStdString();
  if (text != stored && !Compiles(CircuitData, text)) {
    QString message;
    try {
      // Compiles a second time just to obtain the message of the error. CircuitData cannot be null
      // here, because Compiles returns true without a circuit.
      CompileFormula(*CircuitData, text);
    } catch (const FormulaError& e) {
      message = QString::fromStdString(e.what());
    }
    {
      // The old text is put back before the message box opens. The box takes the focus, which can
      // raise editingFinished again; by then the text equals the stored one and no second message
      // follows. The inner scope releases GUIUpdate before the box runs its own event loop.
      GuiGuard guard(GUIUpdate);
      edit->setText(QString::fromStdString(stored));
    }
    Prompts().ErrorBox(qzt("Die Formel ist ungültig:") + QLatin1Char(' ') + message);
    return;
  }
  EditChanged();
}

// Keeps the left border below the right one after either was edited, then passes the change on.
// Equal values count as a violation too, since they would leave an empty interval.
void Tlosseditorform::BorderEditChanged(bool left) {
  if (GUIUpdate) return;
  const double L = BorderLEdit->value(), R = BorderREdit->value();
  if (!(L < R)) {
    // The edited border stops just short of the other one.
    GuiGuard guard(GUIUpdate);
    // With the right border at 1, entering 1.2 on the left gives 0.999999. The guard keeps
    // setValue from calling this method again.
    if (left) BorderLEdit->setValue(std::max(0.0, R - kBorderGap));
    else BorderREdit->setValue(std::min(2.0, L + kBorderGap));
    // At the ends of the period there may be no room next to the other border. A left edit with
    // the right border at 0 gives 0 and 0, which becomes 0 and 0.000001; a right edit with the
    // left border at 2 gives 2 and 2, which becomes 0 and 2.
    if (!(BorderLEdit->value() < BorderREdit->value())) {
      BorderLEdit->setValue(0);
      BorderREdit->setValue(std::max(BorderREdit->value(), kBorderGap));
    }
  }
  EditChanged();
}

// The single place where the controls are copied into the fraction. It reads all of them,
// whichever one has changed, so a control that does not show the fraction's value would overwrite
// it. Nothing happens while GUIUpdate is set or no fraction is loaded.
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
  lf.DeviceCurrentScale = Kept(lf.DeviceCurrentScale, DeviceCurrentScaleEdit);
  lf.DeviceCurrentOffset = Kept(lf.DeviceCurrentOffset, DeviceCurrentOffsetEdit);
  lf.DutyCycleScale = Kept(lf.DutyCycleScale, DutyCycleScaleEdit);
  lf.DutyCycleOffset = Kept(lf.DutyCycleOffset, DutyCycleOffsetEdit);
  // Levels are stored counting from 1, so the first entry (index 0) is stored as 1. The DC-DC
  // stage below is stored as its index, which is used directly to access CircuitData->DCDCs.
  item(SemiconductorLevelBox, lf.UseLevelNumber, 1);
  item(DCDCNumberBox, lf.UseDCDCNumber, 0);
  lf.AboveOneToZero = AboveOneToZeroCheckbox->isChecked();
  lf.CalcSwitchingLossesForAllDC = CalcSwitchingLossesForAllDCCheckBox->isChecked();

  // Negative inductor current needs a stage in continuous conduction; the
  // warning comes when the user asks for it (ticks the box or picks a stage).
  const bool asked = std::exchange(negativeCurrentAsked_, false);
  // Without a stage at the stored number there is nothing to judge, and UseNegativeCurrent keeps
  // its value.
  if (CircuitData && !CircuitData->DCDCs.empty() && lf.UseDCDCNumber < CircuitData->DCDCs.size()) {
    const TDCDC& stage = CircuitData->DCDCs[lf.UseDCDCNumber];
    if (!UseNegativeCurrentCheckbox->isChecked()) {
      lf.UseNegativeCurrent = false;
    } else if (Lower(stage.DCDCType).find("ccm") != std::string::npos) {
      lf.UseNegativeCurrent = true;
    } else if (asked) {
      lf.UseNegativeCurrent = false;
      Prompts().ShowMessage(qzt("Warnung: Der gewählte DCDC-Wandlertyp für \"") +
                            QString::fromStdString(stage.Description) +
                            qzt("\" erlaubt keine negativen Drosselströme.") + QStringLiteral("\n\n") +
                            qzt("Bitte konfigurieren Sie den DCDC-Wandler im Hauptfenster so, dass er bei allen "
                                "Betriebspunkten einen kontinuierlichen Drosselstrom erlaubt (nur CCM)"));
      // Unticking fires toggled and so runs ValueChanged once more, nested in this call. That is
      // why the flag was cleared beforehand: the inner run finds the box off and shows no second
      // warning, and this run then goes on with the remaining fields.
      UseNegativeCurrentCheckbox->setChecked(false);
    }
  }

  lf.ExchangeSwitchOnOffCurrent = ExchangeSwOnOffCurrentCheckbox->isChecked();
  lf.CalcConductionLosses = CalcConductionLossesCheckbox->isChecked();
  lf.ScaleConductionLosses = Kept(lf.ScaleConductionLosses, ConductionLossScaleEdit);
  lf.CalcSwitchingOnLosses = CalcSwitchingOnLossesCheckbox->isChecked();
  lf.CalcSwitchingOffLosses = CalcSwitchingOffLossesCheckbox->isChecked();
  lf.CalcSwitchingRecLosses = CalcSwitchingRecLossesCheckbox->isChecked();
  // A formula text that does not compile is never stored.
  for (auto [edit, field] : {std::pair{SwitchingVoltageEdit, &lf.SwitchingVoltage},
                             std::pair{SwitchingFrequencyEdit, &lf.SwitchingFrequency},
                             std::pair{CurrentRippleEdit, &lf.CurrentRipple}}) {
    const std::string text = edit->text().toStdString();
    // Comparing first saves compiling three unchanged formulas on each edit of any other control.
    // A text that fails stays in its edit until FormulaEditFinished deals with it.
    if (text != *field && Compiles(CircuitData, text)) *field = text;
  }
  lf.ScaleSwitchingOnLosses = Kept(lf.ScaleSwitchingOnLosses, SwitchingOnLossScaleEdit);
  lf.ScaleSwitchingOffLosses = Kept(lf.ScaleSwitchingOffLosses, SwitchingOffLossScaleEdit);
  lf.ScaleSwitchingRecLosses = Kept(lf.ScaleSwitchingRecLosses, SwitchingRecLossScaleEdit);
  lf.UseRth1 = rth1checkbox->isChecked();
  lf.UseRth2 = rth2checkbox->isChecked();
  lf.UseRth3 = rth3checkbox->isChecked();
  lf.UseZth = zthcheckbox->isChecked();
  lf.ScaleRth1 = scalerth1checkbox->isChecked();
  lf.ScaleRth2 = scalerth2checkbox->isChecked();
  lf.ScaleRth3 = scalerth3checkbox->isChecked();
  lf.ScaleZth = scalezthcheckbox->isChecked();
  constexpr double pi = std::numbers::pi;
  const double keptL = Kept(lf.IntegrationBorderL / pi, BorderLEdit);
  const double keptR = Kept(lf.IntegrationBorderR / pi, BorderREdit);
  // The fraction holds radians, the edit multiples of π: 0.5 in the edit is stored as about
  // 1.5708. It is written only on a real change, since dividing by π and multiplying again could
  // shift the stored value by a rounding error.
  if (keptL != lf.IntegrationBorderL / pi) lf.IntegrationBorderL = keptL * pi;
  if (keptR != lf.IntegrationBorderR / pi) lf.IntegrationBorderR = keptR * pi;
  // These copies in units of π are what the views draw and what the mouse handlers grab and move.
  BorderL_ = keptL;
  BorderR_ = keptR;

  GroupBox7->setVisible(!UseOwnDCModulationCheckbox->isChecked());

  // The evaluation sees the preset's variables; the previews are refreshed
  // whether or not it succeeds.
  std::exception_ptr failure;
  try {
    FormulaParser& parser = Host().MainParser();
    // Must come before the evaluation, because the formula checks use the same parser and
    // EvalLossFractionValues reads its variables from there.
    if (CircuitData) SetCircuitVariables(*CircuitData, parser, 0);
    EvalLossFractionValues(lf, parser);
  } catch (...) {
    failure = std::current_exception();
  }
  ThermalPreview();
  // The views are computed at once and drawn when their tab is showing, else
  // when it opens.
  PaintBox2Paint(PaintBox2->isVisible());
  PaintLevelViews(PaintBox3->isVisible());
  // By now the fraction holds the new settings and the previews match them. The failure goes on to
  // RunCommand for an edit, or to the catch in showEvent while the window opens.
  if (failure) std::rethrow_exception(failure);
}

// Shows the resistances of the device and the sum that results from the fraction's own settings.
// Without a device or a fraction the labels are left untouched.
void Tlosseditorform::ThermalPreview() {
  if (!Device || !LossFraction) return;
  const TDevice& d = *Device;
  const QString unit = QStringLiteral(" K/W");
  rth1lbl->setText(QStringLiteral("Rth1 = ") + Fixed(d.Rth1, 5) + unit);
  rth2lbl->setText(QStringLiteral("Rth2 = ") + Fixed(d.Rth2, 5) + unit);
  rth3lbl->setText(QStringLiteral("Rth3 = ") + Fixed(d.Rth3, 5) + unit);
  zth10slbl->setText(QStringLiteral("Zth(oo s) = ") + Fixed(CalcPeriodicZth(d, 1, 1), 5) + unit);
  // The rise of one watt of the fraction's loss, by the calculation's own rule.
  QString sum = QStringLiteral("-");
  if (CircuitData) {
    try {
      // The caller has made sure the preset holds the device's setup; looking
      // it up adds nothing to the preset.
      const TDeviceSetup setup = LookupDeviceSetup(*CircuitData, d);
      // With a loss of 1 W the temperature rise in kelvin equals the resistance in K/W, so a rise
      // of 0.35 K is shown as 0.35 K/W without a division. If the calculation fails, or there is
      // no circuit, the sum stays "-".
      sum = Fixed(CalcTemperatureRise(d, *LossFraction, setup, 1.0, Engine().CalcSettings), 5);
    } catch (const ZephalonError&) {
    }
  }
  rthsumlbl->setText(QStringLiteral("Rth_sum = ") + sum + unit);
}

// ------------------------------------------------------------------ views

LossViewInput Tlosseditorform::ViewInput() const {
  // Collects in one structure what the Compute functions need, so that they do not read the
  // widgets themselves. The pointers refer to live objects and may be null; the structure is
  // therefore built afresh for each use and not kept.
  LossViewInput in;
  in.Circuit = CircuitData;
  in.Device = Device;
  in.LossFraction = LossFraction;
  in.Settings = &Engine().CalcSettings;
  in.Parser = &Host().MainParser();
  in.CurrentItem = DeviceCurrentBox->currentIndex();
  in.LastItem = DeviceCurrentBox->count() - 1;
  in.OwnDCModulation = UseOwnDCModulationCheckbox->isChecked();
  in.AboveOneToZero = AboveOneToZeroCheckbox->isChecked();
  in.OwnEquationPeak = DeviceCurrentOwnEquationPeak;
  in.BorderL = BorderL_;
  in.BorderR = BorderR_;
  in.DecimalSeparator = QLocale().decimalPoint().at(0);
  return in;
}

// The mouse handlers use this same geometry to turn pixels into border values, so a grabbed border
// lies where PaintBox2 has drawn it.
LossViewGeometry Tlosseditorform::ViewGeometry() const {
  return LossViewGeometry::ForSize(PaintBox2->width(), PaintBox2->height());
}

// Computes both period views and, if `draw` is set, renders them. The last views are up to date in
// either case; just the pictures may lag behind.
void Tlosseditorform::PaintBox2Paint(bool draw) {
  const LossViewInput in = ViewInput();
  // The factor used both for rendering the buffer and for reducing it afterwards. It is limited to
  // 1 to 4, so a mode of 0 still renders at factor 1.
  const int aa = std::clamp(Host().AntiAliasMode(), 1, 4);
  const LossViewGeometry g = ViewGeometry();
  LossViewGeometry g1 = LossViewGeometry::ForSize(PaintBox1->width(), PaintBox1->height());
  // Both boxes share the horizontal axis of PaintBox2.
  g1.AchsenLaenge = g.AchsenLaenge;
  // The grid intervals are taken over together with the axis length; the rest of g1 stays as
  // computed for PaintBox1's own size.
  g1.NrOfVerIntervals = g.NrOfVerIntervals;
  g1.NrOfHorIntervals = g.NrOfHorIntervals;
  LastDutyCycleView = ComputeDutyCycleView(in, g1);
  LastCurrentView = ComputeCurrentView(in, g);
  // Computing without drawing marks the pictures as outdated, which the handler for the tab change
  // checks.
  periodViewsStale_ = !draw;
  if (!draw) return;
  RenderDutyCycleView(PaintBox1->Buffer, g1, LastDutyCycleView, aa, DutyCycleRecorder);
  RenderCurrentView(PaintBox2->Buffer, g, LastCurrentView, aa, CurrentRecorder);
  // Reduced as the diagram kit reduces its pictures.
  for (TLossPaintBox* b : {PaintBox1, PaintBox2})
    b->Picture = b->Buffer.isNull() ? QImage() : ReduceImage(b->Buffer, aa);
  // This just schedules a repaint; paintEvent later copies the reduced picture to the screen.
  PaintBox1->update();
  PaintBox2->update();
}

// Follows the same scheme as PaintBox2Paint for the overview tab, with a stale flag of its own
// because the two pairs of views lie on different tabs.
void Tlosseditorform::PaintLevelViews(bool draw) {
  const LossViewInput in = ViewInput();
  const int aa = std::clamp(Host().AntiAliasMode(), 1, 4);
  LastLevelVoltageView = ComputeLevelVoltageView(in);
  LastLevelDutyView = ComputeLevelDutyView(in);
  levelViewsStale_ = !draw;
  if (!draw) return;
  DrawLevelView(LevelKit, PaintBox3, LastLevelVoltageView, aa);
  DrawLevelView(LevelKit, PaintBox4, LastLevelDutyView, aa);
}

// `border` is in units of π. If no duty cycle can be determined there, the label keeps its last
// text.
void Tlosseditorform::ShowDutyAtBorder(double border) {
  double D = 0;
  if (DutyCycleAtBorder(ViewInput(), border, D)) actualdvaluelbl->setText(Fixed(D, 10));
}

// Decides which border the press has grabbed: 1 for the left, 2 for the right, -1 for none. The
// current distance is remembered for moving both together.
void Tlosseditorform::PaintBox2MouseDown(QPoint pos) {
  const LossViewGeometry g = ViewGeometry();
  BorderDistance = BorderR_ - BorderL_;
  auto near = [&](double border) {
    // A border counts as hit within three pixels on either side. A press at x = 200 takes a border
    // whose value lies between those of the pixels 197 and 203.
    return g.PixelToValue(pos.x() - 3) < border && border < g.PixelToValue(pos.x() + 3);
  };
  // The left border is tested first, so it wins when both lie within reach.
  if (near(BorderL_)) MouseOnObject = 1;
  else if (near(BorderR_)) MouseOnObject = 2;
  else MouseOnObject = -1;
  if (MouseOnObject > 0) ShowDutyAtBorder(MouseOnObject == 1 ? BorderL_ : BorderR_);
}

void Tlosseditorform::PaintBox2MouseMove(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  if (MouseOnObject != 1 && MouseOnObject != 2) return;
  // The comparison is for exactly one button: with both held, or with a modifier key, the move is
  // ignored.
  const bool left = buttons == Qt::LeftButton, right = buttons == Qt::RightButton;
  if (!(left || right) || keys != Qt::NoModifier) return;
  // Setting the edits below would otherwise call BorderEditChanged and through it ValueChanged on
  // each mouse move. The fraction is written once, on release.
  GuiGuard guard(GUIUpdate);
  const double x = ViewGeometry().PixelToValue(pos.x());
  // The borders stay within one period, 0 to 2π, the left one first; with the
  // right button both move together at their distance.
  const double distance = std::clamp(BorderDistance, kBorderGap, 2.0);
  if (MouseOnObject == 1) {
    if (right) {
      // The pair stops at the end of the period and keeps its distance: with a distance of 0.5 and
      // the mouse at 1.8, the borders become 1.5 and 2. The limited distance ensures that the
      // upper bound is not below 0.
      BorderL_ = std::clamp(x, 0.0, 2.0 - distance);
      BorderR_ = BorderL_ + distance;
    } else {
      // std::clamp requires the lower bound not to exceed the upper one; the inner max ensures
      // that when the right border lies at the very start.
      BorderL_ = std::clamp(x, 0.0, std::max(0.0, BorderR_ - kBorderGap));
    }
  } else {
    if (right) {
      // The mirrored case: with a distance of 0.5 and the mouse at 0.2, the right border stops at
      // 0.5 and the left one at 0.
      BorderR_ = std::clamp(x, distance, 2.0);
      BorderL_ = BorderR_ - distance;
    } else {
      BorderR_ = std::clamp(x, std::min(2.0, BorderL_ + kBorderGap), 2.0);
    }
  }
  BorderLEdit->setValue(BorderL_);
  BorderREdit->setValue(BorderR_);
  // The edits round to their decimals; the views follow what they show.
  BorderL_ = BorderLEdit->value();
  BorderR_ = BorderREdit->value();
  ShowDutyAtBorder(MouseOnObject == 1 ? BorderL_ : BorderR_);
  // Redraws from BorderL_ and BorderR_, which ViewInput passes on, so the picture follows the
  // mouse although the fraction still holds the old borders.
  PaintBox2Paint();
}

// Ends the drag and takes over its result: the edits already show the new borders, so ValueChanged
// reads them from there and stores them in radians.
void Tlosseditorform::PaintBox2MouseUp() {
  MouseOnObject = -1;
  actualdvaluelbl->setText(QStringLiteral("0,00"));
  ValueChanged();
}
