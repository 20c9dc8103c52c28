/*
 * Builds the plotter window and draws the chosen function into its paint box. The edits of the
 * side panel hold the texts, ranges and resolution of the diagram, and RepaintGraph() reads them
 * afresh on each repaint. Choosing a function presets these edits and then repaints; changing one
 * by hand repaints directly. The efficiency button runs a sweep that fills the engine's curve
 * family, which the two efficiency views draw, while the time views sample their functions during
 * the repaint. Each view prepares a frame, adds its curves and finishes the diagram, in that
 * order.
 */
#include "views/plotterfrm.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "engine/circuitvalues.h"
#include "engine/formulavars.h"
#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "engine/waveforms.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/diagram/diagramexport.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "views/plotter.h"

// Starts as null and is not set by the constructor below, so code that uses it must allow for
// null.
Tplotterform* plotterform = nullptr;

// The signal goes out before the base class opens the list, so a handler can still refill the
// items that are about to be shown.
void DropDownComboBox::showPopup() {
  emit DroppedDown();
  QComboBox::showPopup();
}

namespace {

// The position in this list is the case number in DrawSelectBoxChange() and RepaintGraph(), 0 to
// 6, so a new or moved item needs both switches changed.
const char* const kDrawItems[] = {zt_noop("Wirkungsgrad (3D)"),  zt_noop("Wirkungsgrad (2D)"),
                                  zt_noop("DC-Drosselstrom"),    zt_noop("AC-Drosselstrom"),
                                  zt_noop("AC-Ausgangsgrößen"),  zt_noop("Halbeiterverluste"),
                                  zt_noop("Dutycycle")};
// The index is handed to the 3D frame as the text orientation of all three axes.
const char* const kTextOptions[] = {zt_noop("Gerader Text (nah)"), zt_noop("Gerader Text (weit)"),
                                    zt_noop("Gedrehter Text")};
// The index goes unchanged into PlotterSweep::pacMode.
const char* const kPacModes[] = {zt_noop("Linear"), zt_noop("Nichtlinear (Mittel)"), zt_noop("Nichtlinear (Stark)")};
// The order must match SweepParameter, because the index is stored as PlotterSweep::parameter:
// "Eingangsspannung [V]" is item 2, SweepInputVoltage, and "Variable 8" is item 12. The shown text
// travels along as parameterText.
const char* const kParameters[] = {zt_noop("AC-Schaltfrequenz [kHz]"), zt_noop("DC-Schaltfrequenz [kHz]"),
                                   zt_noop("Eingangsspannung [V]"),    zt_noop("Ausgangsspannung [V]"),
                                   zt_noop("cosphi"),                  zt_noop("Variable 1"),
                                   zt_noop("Variable 2"),              zt_noop("Variable 3"),
                                   zt_noop("Variable 4"),              zt_noop("Variable 5"),
                                   zt_noop("Variable 6"),              zt_noop("Variable 7"),
                                   zt_noop("Variable 8")};

QColor RGB(uint32_t packed) {  // red in the lowest byte
  uint8_t r, g, b;
  UnpackRGB(packed, r, g, b);
  return QColor(r, g, b);
}

// While a view paints, nothing it calls adds a report.
class NoReports {
 public:
  // The earlier state is kept and put back rather than set to false, so a guard inside the scope
  // of another one does not end the suppression too early.
  NoReports() : previous_(t_ReportsSuppressed) { t_ReportsSuppressed = true; }
  ~NoReports() { t_ReportsSuppressed = previous_; }

 private:
  bool previous_;
};

// Default objects that live as long as the program. The time functions take references to a device
// and a loss fraction, and DrawTimeView() binds these when a view needs no choice.
const TDevice& NoDevice() {
  static const TDevice d;
  return d;
}
const TLossFraction& NoFraction() {
  static const TLossFraction f;
  return f;
}

QString Fixed2(double v) { return QString::fromStdString(FormatFixed(v, 7, 2, UserDecimalSeparator())); }

// An axis edit shows 6 decimals but keeps the value it was given (a range of
// 1/16000 s is not rounded to the shown digits).
class AxisSpinBox : public QDoubleSpinBox {
 public:
  using QDoubleSpinBox::QDoubleSpinBox;
  // Only the text is shortened; value() still returns the full number. A range start of -1/16000 s
  // is kept as -0.0000625 although six decimals cannot show it.
  QString textFromValue(double v) const override {
    QLocale loc = locale();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'f', 6);
  }
};

// Range and decimals are set before the value, because a fresh QDoubleSpinBox would clamp it to
// 0..99.99 and round it to two decimals.
QDoubleSpinBox* AxisEdit(QWidget* parent, double value) {
  auto* e = new AxisSpinBox(parent);
  e->setRange(-1e12, 1e12);
  e->setDecimals(15);
  e->setSingleStep(0.01);
  e->setValue(value);
  return e;
}

// Replaces the items and puts the selection back without running the change handlers. `keep` is
// passed by value, so it survives clear(). Qt selects the first item added to an empty box, so the
// last call is also what restores "nothing chosen" when `keep` is -1.
template <class T>
void FillCombo(QComboBox* box, const T& items, int keep) {
  const QSignalBlocker block(box);
  box->clear();
  for (const char* t : items) box->addItem(qzt(t));
  box->setCurrentIndex(keep);
}

}  // namespace

// The paint box gets its routine before the panel exists. This works because painting starts from
// the event loop, after the constructor has built the edits that RepaintGraph() reads.
Tplotterform::Tplotterform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("plotterform"));
  BindText(this, "Funktions-Plotter");
  resize(1000, 640);
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  PaintBox1 = new DiagramBox(this);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->DrawOnEveryPaint = true;  // update() from the main window redraws
  PaintBox1->OnPaint = [this] { RepaintGraph(); };
  h->addWidget(PaintBox1, 1);
  BuildPanel();
  h->addWidget(Panel1);

  connect(PaintBox1, &DiagramBox::MousePressedWith, this,
          [this](QPoint p, Qt::MouseButtons b, Qt::KeyboardModifiers k) { OnMousePress(p, b, k); });
  connect(PaintBox1, &DiagramBox::MouseEntered, this, [this] { NavMouseEnter(View); });
  connect(PaintBox1, &DiagramBox::MouseLeft, this, [this] { NavMouseLeave(View); });
  connect(PaintBox1, &DiagramBox::MouseMoved, this, [this](QPoint p, Qt::MouseButtons b, Qt::KeyboardModifiers k) {
    // Only the left drag turns the plotter's view, both angles within 0..90.
    if (b == Qt::LeftButton && NavMouseMove(View, p, b, k)) RepaintGraph();
  });
  connect(PaintBox1, &DiagramBox::WheelTurned, this, [this](int steps) {
    if (NavMouseWheel(View, steps)) RepaintGraph();
  });
  // The kit gets the same routine as the paint box, so that code which is handed only the kit, as
  // the export is, has a way to the drawing of this form.
  Kit.SetPaintRoutine([this] { RepaintGraph(); });
}

// Creates the widgets with their starting values, then fills the boxes, then selects the default
// items, and connects the signals last. Connecting earlier would let the starting values trigger
// repaints on a half-built panel.
void Tplotterform::BuildPanel() {
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("Panel1"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedWidth(330);
  Panel1 = scroll;
  auto* inner = new QWidget(scroll);
  auto* v = new QVBoxLayout(inner);
  scroll->setWidget(inner);

  // The labels are bound to their source text instead of just showing it, which lets Retranslate()
  // change them later without a pointer to each one.
  auto label = [inner](const char* text) {
    auto* l = new QLabel(inner);
    BindText(l, text);
    return l;
  };
  auto* f = new QFormLayout;
  v->addLayout(f);
  TitelEdit = new QLineEdit(QStringLiteral("Diagrammtitel"), inner);
  f->addRow(label(zt_noop("Diagrammtitel:")), TitelEdit);
  DrawSymbolsCheckbox = new QCheckBox(inner);
  BindText(DrawSymbolsCheckbox, "Markierungen anzeigen");
  f->addRow(DrawSymbolsCheckbox);
  AchsentextXEdit = new QLineEdit(QStringLiteral("X-Achse"), inner);
  AchsentextYEdit = new QLineEdit(QStringLiteral("Y-Achse"), inner);
  AchsentextZEdit = new QLineEdit(QStringLiteral("Z-Achse"), inner);
  f->addRow(label(zt_noop("Beschriftung:")), AchsentextXEdit);
  f->addRow(QString(), AchsentextYEdit);
  f->addRow(QString(), AchsentextZEdit);
  AchsenTextOptionEdit = new QComboBox(inner);
  f->addRow(QString(), AchsenTextOptionEdit);
  AchseXMinEdit = AxisEdit(inner, 0);
  AchseXMaxEdit = AxisEdit(inner, 10);
  AchseYMinEdit = AxisEdit(inner, 0);
  AchseYMaxEdit = AxisEdit(inner, 10);
  AchseZMinEdit = AxisEdit(inner, 0);
  AchseZMaxEdit = AxisEdit(inner, 10);
  f->addRow(label(zt_noop("Achsenskalierung (Min/Max):")));
  for (auto [lo, hi] : {std::pair{AchseXMinEdit, AchseXMaxEdit}, std::pair{AchseYMinEdit, AchseYMaxEdit},
                        std::pair{AchseZMinEdit, AchseZMaxEdit}}) {
    // The pair shares the panel's width whatever the range would ask for.
    lo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    hi->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout;
    row->addWidget(lo);
    row->addWidget(hi);
    f->addRow(row);
  }

  auto* exportBox = new QGroupBox(inner);
  BindText(exportBox, " Diagrammexport ");
  auto* ef = new QFormLayout(exportBox);
  ScaleEdit = new QSpinBox(exportBox);
  ScaleEdit->setRange(1, 50);
  ScaleEdit->setValue(1);
  auto* scaleLabel = new QLabel(exportBox);
  BindText(scaleLabel, "Skalierung:");
  ef->addRow(scaleLabel, ScaleEdit);
  ExportGraphBtn = new QPushButton(exportBox);
  BindText(ExportGraphBtn, "Diagramm exportieren...");
  ef->addRow(ExportGraphBtn);
  v->addWidget(exportBox);

  auto* g = new QFormLayout;
  v->addLayout(g);
  DeviceSelectBox = new DropDownComboBox(inner);
  g->addRow(label(zt_noop("Darstellung für Hableiter:")));
  g->addRow(DeviceSelectBox);
  LossFractionSelectBox = new QComboBox(inner);
  g->addRow(label(zt_noop("Darstellung für Verlustanteil:")));
  g->addRow(LossFractionSelectBox);
  DrawSelectBox = new QComboBox(inner);
  g->addRow(label(zt_noop("Dargestellte Funktion:")));
  g->addRow(DrawSelectBox);
  CurveResolutionEdit = new QSpinBox(inner);
  // This is the number of steps, not of points: 200 steps give 201 samples. It affects the time
  // views, while the efficiency curves have as many points as the sweep calculated.
  CurveResolutionEdit->setRange(2, 5000);
  CurveResolutionEdit->setValue(200);
  BindTip(CurveResolutionEdit, "Anzahl an Zeichnungsschritten für Darstellung (unabhängig von Berechnung)");
  g->addRow(label(zt_noop("Auflösung der Kurven:")), CurveResolutionEdit);
  EtaStepCountEdit = new QSpinBox(inner);
  // The lower limit of 2 also keeps the divisor N of the progress bars in CalcEtasBtnClick() away
  // from zero.
  EtaStepCountEdit->setRange(2, 500);
  EtaStepCountEdit->setValue(20);
  BindTip(EtaStepCountEdit, "Anzahl der Schritte für Pac=0 bis Pac=Psoll");
  g->addRow(label(zt_noop("Schrittanzahl:")), EtaStepCountEdit);
  EtaMaxPowerEdit = new QDoubleSpinBox(inner);
  EtaMaxPowerEdit->setRange(1, 1e6);
  EtaMaxPowerEdit->setDecimals(2);
  EtaMaxPowerEdit->setValue(100);
  EtaMaxPowerEdit->setSuffix(QStringLiteral(" %"));
  BindTip(EtaMaxPowerEdit, "Endwert der zu berechnenden Leistung");
  g->addRow(label(zt_noop("Max. Leistung:")), EtaMaxPowerEdit);
  PacVerteilungCombobox = new QComboBox(inner);
  g->addRow(label(zt_noop("Modus für Leistungsverteilung:")));
  g->addRow(PacVerteilungCombobox);
  ScharStartEdit = new QDoubleSpinBox(inner);
  ScharEndEdit = new QDoubleSpinBox(inner);
  // Start and end share one range and three decimals, whichever parameter is selected; their unit
  // is the one named in the parameter's item text.
  for (auto* e : {ScharStartEdit, ScharEndEdit}) {
    e->setRange(0, 1e9);
    e->setDecimals(3);
  }
  ScharStartEdit->setValue(400);
  ScharEndEdit->setValue(800);
  ScharStepsEdit = new QSpinBox(inner);
  ScharStepsEdit->setRange(0, 1000);
  ScharStepsEdit->setValue(4);
  g->addRow(label(zt_noop("Startwert:")), ScharStartEdit);
  g->addRow(label(zt_noop("Endwert:")), ScharEndEdit);
  g->addRow(label(zt_noop("Anzahl:")), ScharStepsEdit);
  ScharParameterSelectBox = new QComboBox(inner);
  g->addRow(label(zt_noop("Parameter für Kurvenschaar:")));
  g->addRow(ScharParameterSelectBox);
  CalcEtasBtn = new QPushButton(inner);
  BindText(CalcEtasBtn, "Wirkungsgrade zeichnen");
  g->addRow(CalcEtasBtn);
  v->addStretch(1);

  // The boxes are empty up to here, so the items must be filled in before an index can be
  // selected.
  FillItems();
  AchsenTextOptionEdit->setCurrentIndex(2);
  // No function is chosen at first, so RepaintGraph() takes its default branch and shows an empty
  // frame.
  DrawSelectBox->setCurrentIndex(-1);
  PacVerteilungCombobox->setCurrentIndex(2);
  // Item 2 is the input voltage, to which the starting values 400 and 800 above belong.
  ScharParameterSelectBox->setCurrentIndex(2);

  const auto repaint = [this] { RepaintGraph(); };
  for (QLineEdit* e : {TitelEdit, AchsentextXEdit, AchsentextYEdit, AchsentextZEdit})
    connect(e, &QLineEdit::textChanged, this, repaint);
  connect(DrawSymbolsCheckbox, &QCheckBox::toggled, this, repaint);
  connect(AchsenTextOptionEdit, &QComboBox::currentIndexChanged, this, repaint);
  // The power limit and the start and end values are read when a sweep begins. Changing them
  // repaints, but the curves stay as they are until the button is pressed.
  for (QDoubleSpinBox* e :
       {AchseXMinEdit, AchseXMaxEdit, AchseYMinEdit, AchseYMaxEdit, AchseZMinEdit, AchseZMaxEdit, EtaMaxPowerEdit,
        ScharStartEdit, ScharEndEdit})
    connect(e, &QDoubleSpinBox::valueChanged, this, repaint);
  for (QSpinBox* e : {CurveResolutionEdit, EtaStepCountEdit, ScharStepsEdit})
    connect(e, &QSpinBox::valueChanged, this, repaint);
  connect(ExportGraphBtn, &QPushButton::clicked, this, Command([this] { ExportGraphBtnClick(); }));
  // The device list is read anew each time the box is opened, so it follows changes in the
  // engine's device list.
  connect(DeviceSelectBox, &DropDownComboBox::DroppedDown, this, Command([this] { DeviceSelectBoxDropDown(); }));
  connect(DeviceSelectBox, &QComboBox::currentIndexChanged, this, Command([this] {
            if (!filling_) DeviceSelectBoxChange();
          }));
  connect(LossFractionSelectBox, &QComboBox::currentIndexChanged, this, Command([this] {
            if (!filling_) LossFractionSelectBoxChange();
          }));
  // The signal comes only when the index changes. Choosing the same function again therefore
  // leaves titles and ranges that were edited by hand alone.
  connect(DrawSelectBox, &QComboBox::currentIndexChanged, this, Command([this] { DrawSelectBoxChange(); }));
  connect(CalcEtasBtn, &QPushButton::clicked, this, Command([this] { CalcEtasBtnClick(); }));
}

// Used for the first filling and again after a change of language; the current indexes are kept in
// both cases.
void Tplotterform::FillItems() {
  FillCombo(AchsenTextOptionEdit, kTextOptions, AchsenTextOptionEdit->currentIndex());
  FillCombo(DrawSelectBox, kDrawItems, DrawSelectBox->currentIndex());
  FillCombo(PacVerteilungCombobox, kPacModes, PacVerteilungCombobox->currentIndex());
  FillCombo(ScharParameterSelectBox, kParameters, ScharParameterSelectBox->currentIndex());
}

// The refilled function box sends no signal, so DrawSelectBoxChange() does not run here and does
// not overwrite the title, axis texts and ranges. The repaint then fetches the curve captions in
// the new language.
void Tplotterform::Retranslate() {
  RetranslateBound(this);
  FillItems();
  RepaintGraph();
}

// Gives the parameter and the power mode their default again if nothing is selected, so that a
// sweep does not start with index -1. The function box may stay without a choice.
void Tplotterform::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (ScharParameterSelectBox->currentIndex() < 0) ScharParameterSelectBox->setCurrentIndex(2);
  if (PacVerteilungCombobox->currentIndex() < 0) PacVerteilungCombobox->setCurrentIndex(2);
}

// The factor multiplies the pen widths of the drawing code. The lower limit keeps a mode of 0 from
// giving a width of 0: the curves then still use 2 * 1 = 2, and at most 2 * 8 = 16.
int Tplotterform::M() const { return std::clamp(Host().AntiAliasMode(), 1, 8); }

void Tplotterform::OnMousePress(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  // The position is stored for every button, before the filter below, so a left press that begins
  // a drag records it too.
  View.LastMouseDown = pos;
  if (buttons != Qt::RightButton || mods != Qt::NoModifier) return;
  // A right click shows or hides the side panel, the window's width following.
  const int w = Panel1->width();
  // The plot keeps its width either way. With the fixed panel width of 330, a window of 1000
  // shrinks to 670 when the panel is hidden and grows back to 1000 before it is shown again.
  if (Panel1->isVisible()) {
    Panel1->hide();
    resize(width() - w, height());
  } else {
    resize(width() + w, height());
    Panel1->show();
  }
}

// ------------------------------------------------------------ choices

TCircuitData* Tplotterform::CurrentCircuit() const {
  // The result points into the engine's preset list and is valid only while that list is not
  // changed. It is null when no preset is selected or the index lies outside the list, so callers
  // must check it.
  auto& list = Engine().CircuitData;
  const int i = Host().PresetBoxItemIndex();
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(i)];
}

// The box indexes are used directly as list indexes, so the boxes must keep the order of the
// engine's lists. Both outputs are written only on success; on false they keep what the caller put
// in. The pointers refer to the engine's own objects, so a caller that evaluates formulas works on
// a copy.
bool Tplotterform::ValidChoice(const TDevice*& device, const TLossFraction*& fraction) const {
  const auto& devices = Engine().Devices;
  const int d = DeviceSelectBox->currentIndex(), l = LossFractionSelectBox->currentIndex();
  if (d < 0 || d >= static_cast<int>(devices.size())) return false;
  const TDevice& dev = devices[static_cast<size_t>(d)];
  if (l < 0 || l >= static_cast<int>(dev.LossFractions.size())) return false;
  device = &dev;
  fraction = &dev.LossFractions[static_cast<size_t>(l)];
  return true;
}

void Tplotterform::DeviceSelectBoxDropDown() {
  // With the signals blocked, refilling the list does not count as choosing a device, and the loss
  // fractions are not cleared while the user merely opens the box.
  const QSignalBlocker block(DeviceSelectBox);
  const int keep = DeviceSelectBox->currentIndex();
  DeviceSelectBox->clear();
  for (const TDevice& d : Engine().Devices)
    DeviceSelectBox->addItem(QString::fromStdString(d.Identifier + " (" + d.Manufacturer + " " + d.Name + ")"));
  // An index of -1 passes this test as well and undoes the selection that Qt makes on the first
  // added item.
  if (keep < DeviceSelectBox->count()) DeviceSelectBox->setCurrentIndex(keep);
}

// Lists the loss fractions of the chosen device and leaves none selected, since an index from the
// former device would mean something else here. The signals are blocked, so there is no repaint
// until a fraction is chosen. Without a valid device the box stays empty.
void Tplotterform::DeviceSelectBoxChange() {
  const QSignalBlocker block(LossFractionSelectBox);
  LossFractionSelectBox->clear();
  const auto& devices = Engine().Devices;
  const int d = DeviceSelectBox->currentIndex();
  if (devices.empty() || d < 0 || d >= static_cast<int>(devices.size())) return;
  for (const TLossFraction& lf : devices[static_cast<size_t>(d)].LossFractions)
    LossFractionSelectBox->addItem(QString::fromStdString(lf.Description));
  LossFractionSelectBox->setCurrentIndex(-1);
}

void Tplotterform::LossFractionSelectBoxChange() { RepaintGraph(); }

// Blocks both edits so that a new range does not repaint halfway, with the new minimum and the old
// maximum. The caller repaints once after all ranges are set.
void Tplotterform::SetRange(QDoubleSpinBox* lo, QDoubleSpinBox* hi, double a, double b) {
  const QSignalBlocker b1(lo), b2(hi);
  lo->setValue(a);
  hi->setValue(b);
}

// Completes a missing choice of device and loss fraction, presets texts and ranges for the chosen
// function, and ends with a repaint. The device box is filled here because otherwise it is filled
// only when it is opened.
void Tplotterform::DrawSelectBoxChange() {
  if (DeviceSelectBox->count() == 0) DeviceSelectBoxDropDown();
  const auto& devices = Engine().Devices;
  if (!devices.empty() && (DeviceSelectBox->currentIndex() < 0 || DeviceSelectBox->currentText().isEmpty())) {
    {
      // The index is set silently and the handler called directly afterwards, so the loss
      // fractions are in their box before the next test looks at them.
      const QSignalBlocker block(DeviceSelectBox);
      DeviceSelectBox->setCurrentIndex(0);
    }
    DeviceSelectBoxChange();
  }
  if (LossFractionSelectBox->count() > 0 &&
      (LossFractionSelectBox->currentIndex() < 0 || LossFractionSelectBox->currentText().isEmpty())) {
    {
      const QSignalBlocker block(LossFractionSelectBox);
      LossFractionSelectBox->setCurrentIndex(0);
    }
    LossFractionSelectBoxChange();
  }
  // These blocks last until the end of the method, so the texts set below cause no repaint of
  // their own.
  const QSignalBlocker bt(TitelEdit), bx(AchsentextXEdit), by(AchsentextYEdit), bz(AchsentextZEdit);
  const auto& curves = Engine().Wirkungsgradkurven;
  const int item = DrawSelectBox->currentIndex();
  const double T = Engine().CalcSettings.GridPeriod;
  // Shared by the 2D time functions. They have no Z axis, so its caption and range get neutral
  // values.
  const auto texts = [&](const char* title, const char* x, const char* y) {
    TitelEdit->setText(qzt(title));
    AchsentextXEdit->setText(qzt(x));
    AchsentextYEdit->setText(qzt(y));
    AchsentextZEdit->setText(QStringLiteral("n/a"));
    SetRange(AchseZMinEdit, AchseZMaxEdit, 0, 10);
  };
  TCircuitData* c = CurrentCircuit();
  const double iac = c ? c->DCAC.Iac_peak : 0;
  const TDevice* dev = nullptr;
  const TLossFraction* lf = nullptr;
  const bool valid = ValidChoice(dev, lf);
  switch (item) {
    case 0:
      // The two efficiency views set texts only; their ranges come from CalcEtasBtnClick(). The
      // name of the parameter is taken from the first curve, and without curves the texts stay as
      // they were.
      if (!curves.empty()) {
        TitelEdit->setText(qzt("Wirkungsgradverläufe"));
        AchsentextXEdit->setText(qzt("Leistung [kW]"));
        AchsentextYEdit->setText(QString::fromStdString(curves.front().ParameterName));
        AchsentextZEdit->setText(qzt("Wirkungsgrad [%]"));
      }
      break;
    case 1:
      if (!curves.empty()) {
        TitelEdit->setText(qzt("Wirkungsgrad über") + " " + QString::fromStdString(curves.front().ParameterName));
        AchsentextXEdit->setText(qzt("Leistung [kW]"));
        AchsentextYEdit->setText(qzt("Wirkungsgrad [%]"));
        AchsentextZEdit->setText(QStringLiteral("n/a"));
      }
      break;
    case 2:
      texts("DC-Drosselstrom als Funktion der Zeit", "Zeitachse [s]", "Strom [A]");
      if (valid && c) {
        const size_t n = lf->UseDCDCNumber;
        // The frequency is a divisor below, so a stage counts only if its index exists and its
        // frequency is positive and finite.
        const bool stage = n < c->DCDCs.size() && c->DCDCs[n].fsw_dc_v > 0 && std::isfinite(c->DCDCs[n].fsw_dc_v);
        double a = 0, b = 0;
        bool ok = stage;
        if (stage) {
          const double f = c->DCDCs[n].fsw_dc_v, D = c->DCDCs[n].Ddc;
          NoReports quiet;
          // Evaluation writes the results of the formulas into the object, so it works on a copy
          // and the engine's loss fraction keeps its values.
          TLossFraction copy = *lf;
          try {
            EvalLossFractionValues(copy, Host().MainParser());
            a = DCDCInductorCurrentAt(*c, *dev, copy, 0, Host().MainParser(), Engine().CalcSettings);
            // D / f is the end of the duty part of a period that starts at 0. With f = 16000 Hz
            // and D = 0.5 the two currents are taken at 0 and 31.25 µs.
            b = DCDCInductorCurrentAt(*c, *dev, copy, D / f, Host().MainParser(), Engine().CalcSettings);
            ok = std::isfinite(a) && std::isfinite(b);
          } catch (const std::exception&) {
            // A formula that cannot be evaluated does not end the method; the fixed ranges below
            // are used instead.
            ok = false;
          }
          if (ok) {
            // One period before zero and two after it: at 16000 Hz this is -62.5 µs to 125 µs.
            SetRange(AchseXMinEdit, AchseXMaxEdit, -1 / f, 2 / f);
            SetRange(AchseYMinEdit, AchseYMaxEdit, 1.1 * std::min(a, b), 1.1 * std::max(a, b));
          }
        }
        if (!ok) {
          SetRange(AchseXMinEdit, AchseXMaxEdit, -1.0 / 3000, 2.0 / 3000);
          SetRange(AchseYMinEdit, AchseYMaxEdit, 0, 154);
        }
      }
      break;
    case 3:
      texts("AC-Drosselstrom als Funktion der Zeit", "Zeitachse [s]", "Strom [A]");
      // Three grid periods, one of them before zero. With T = 0.02 s the axis runs from -0.02 to
      // 0.04 s, and a peak current of 100 A gives -125 to 125 A.
      SetRange(AchseXMinEdit, AchseXMaxEdit, -T, 2 * T);
      SetRange(AchseYMinEdit, AchseYMaxEdit, -1.25 * iac, 1.25 * iac);
      break;
    case 4:
      texts("AC-Ausgangsgrößen als Funktion der Zeit", "Zeitachse [s]", "Uac [V] / Iac [A] / Pac [kW]");
      SetRange(AchseXMinEdit, AchseXMaxEdit, -T, 2 * T);
      SetRange(AchseYMinEdit, AchseYMaxEdit, -1.25 * iac, 1.25 * iac);
      break;
    case 5:
      texts("Halbleiterverluste", "Zeitachse [s]", "Verluste [W]");
      if (valid) {
        TLossFraction copy = *lf;
        {
          NoReports quiet;
          try {
            EvalLossFractionValues(copy, Host().MainParser());
          } catch (const std::exception&) {
          }
        }
        const double F = copy.SwitchingFrequencyValue;
        // Current types below 4 are shown over periods of the switching frequency and the others
        // over grid periods, the same split as in DrawIntegrationBorders(). If the evaluation
        // above left no positive, finite frequency, the grid period is used here as well.
        if (copy.DeviceCurrentType < 4 && F > 0 && std::isfinite(F)) SetRange(AchseXMinEdit, AchseXMaxEdit, -1 / F, 2 / F);
        else SetRange(AchseXMinEdit, AchseXMaxEdit, -T, 2 * T);
      }
      SetRange(AchseYMinEdit, AchseYMaxEdit, 0, 500);
      break;
    case 6:
      texts("Dutycycle D(t)", "Zeitachse [s]", "Dutycycle");
      SetRange(AchseXMinEdit, AchseXMaxEdit, -T, 2 * T);
      SetRange(AchseYMinEdit, AchseYMaxEdit, -1.5, 1.5);
      break;
    default:
      break;
  }
  RepaintGraph();
}

// ------------------------------------------------------------ sweep

void Tplotterform::CalcEtasBtnClick() {
  // A click while a sweep runs (messages are processed per point) starts nothing.
  if (sweeping_) return;
  // The pointer is used again after the sweep, which processes events at every point. The preset
  // list must therefore not be changed while it runs.
  TCircuitData* c = CurrentCircuit();
  if (!c) return;
  // The guard holds the flag until the method is left, so the early return after a cancelled sweep
  // releases it too.
  GuiGuard guard(sweeping_);
  auto& engine = Engine();
  IHost& host = Host();
  // Cleared before the run, so the report button updated at the end reflects this sweep and not an
  // earlier one.
  engine.Reports.clear();

  // The settings are copied from the panel before the first point, so edits made while the sweep
  // processes events do not change a running sweep.
  PlotterSweep s;
  s.parameter = ScharParameterSelectBox->currentIndex();
  s.parameterText = ScharParameterSelectBox->currentText().toStdString();
  s.start = ScharStartEdit->value();
  s.end = ScharEndEdit->value();
  s.curves = ScharStepsEdit->value();
  s.points = EtaStepCountEdit->value();
  s.maxPowerPercent = EtaMaxPowerEdit->value();
  s.pacMode = PacVerteilungCombobox->currentIndex();
  s.device = DeviceSelectBox->currentIndex();
  s.lossFraction = LossFractionSelectBox->currentIndex();
  // Rounded the same way as in the sweep, because the label and the bars below must count the same
  // curves and points.
  const int K = static_cast<int>(std::nearbyint(s.curves)), N = static_cast<int>(std::nearbyint(s.points));

  host.CalcProgressStart(zt(" Verlustberechnung wird durchgeführt... "), "...");
  SweepProgress progress;
  // Closes the progress window itself when cancelled, since the method then returns before its own
  // call to CalcProgressClose().
  progress.cancelled = [&host] {
    if (!host.CalcProgressCancelPressed()) return false;
    host.CalcProgressResetCancel();
    host.CalcProgressClose();
    return true;
  };
  progress.processEvents = [&host] { host.ProcessEvents(); };
  progress.every4th = [&](int i, int j) {
    // The curve is read from the engine's list while the sweep fills it in place, so its name and
    // value are those of the curve in work.
    const auto& curve = engine.Wirkungsgradkurven[static_cast<size_t>(i)];
    host.CalcProgressSetLabel(zt("Berechne Wirkungsgrad") + " " + std::to_string(i + 1) + " " + zt("von") + " " +
                              std::to_string(K) + " " + zt("für") + " " + curve.ParameterName + " = " +
                              FormatFixed(curve.Parameter, 7, 2, UserDecimalSeparator()));
    // The first bar shows the progress within the curve, the second that of the whole family. With
    // N = 20 and K = 4, point j = 8 of the second curve (i = 1) gives 7 / 20 = 35 % and 1 / 4 + 7
    // / 20 / 4 = 33.75 %, rounded to 34.
    const int bar1 = static_cast<int>(std::nearbyint((j - 1.0) / N * 100));
    const int bar2 = static_cast<int>(std::nearbyint((static_cast<double>(i) / K + (j - 1.0) / N / K) * 100));
    host.CalcProgressUpdate(bar1, bar2);
  };
  // After a cancel the ranges and the chosen function stay as they were, and the engine keeps the
  // family as far as it was filled.
  if (!RunEfficiencySweep(s, *c, engine.Wirkungsgradkurven, host.MainParser(), progress)) return;
  host.CalcProgressClose();

  // A finished sweep should be visible, so any other function gives way to the 3D view; a chosen
  // 2D view stays. The handler is called directly to set the texts before the ranges follow.
  if (DrawSelectBox->currentIndex() != 0 && DrawSelectBox->currentIndex() != 1) {
    const QSignalBlocker block(DrawSelectBox);
    DrawSelectBox->setCurrentIndex(0);
    DrawSelectBoxChange();
  }
  // X is the power in kW, Y the efficiency and Z the parameter. A preset of 100 kW swept to 50 %
  // gives X from 0 to 50, and a family with parameters from 400 to 800 gives Z from 300 to 1000.
  const EfficiencyRanges r = RangesAfterSweep(engine.Wirkungsgradkurven, c->DCAC.Pac, s.maxPowerPercent);
  SetRange(AchseXMinEdit, AchseXMaxEdit, r.xMin, r.xMax);
  SetRange(AchseYMinEdit, AchseYMaxEdit, r.yMin, r.yMax);
  SetRange(AchseZMinEdit, AchseZMaxEdit, r.zMin, r.zMax);
  RepaintGraph();
  host.UpdateReportButton();
}

// ------------------------------------------------------------ drawing

void Tplotterform::RepaintGraph() {
  // Covers the whole repaint: the time functions are evaluated at every sample, and a failing
  // formula would otherwise report again with each paint.
  NoReports quiet;
  // The numbers are the positions in kDrawItems. With nothing chosen, the frame is still drawn
  // from the texts and ranges in the panel.
  switch (DrawSelectBox->currentIndex()) {
    case 0:
      DrawEfficiency3D();
      break;
    case 1:
      DrawEfficiency2D();
      break;
    case 2:
      DrawDCInductorCurrents();
      break;
    case 3:
      DrawACInductorCurrent();
      break;
    case 4:
      DrawACOutputQuantities();
      break;
    case 5:
      DrawSemiconductorLosses();
      break;
    case 6:
      DrawDutyCycle();
      break;
    default:
      Prepare2DDiagram();
      FinishDiagram();
      break;
  }
}

// Takes everything from the panel's edits, so whatever they show at the moment of painting is what
// the frame uses. It must run before the first curve is added.
void Tplotterform::Prepare2DDiagram() {
  Frame2DSpec f;
  f.title = TitelEdit->text();
  f.xCaption = AchsentextXEdit->text();
  f.yCaption = AchsentextYEdit->text();
  f.xMin = AchseXMinEdit->value();
  f.xMax = AchseXMaxEdit->value();
  f.yMin = AchseYMinEdit->value();
  f.yMax = AchseYMaxEdit->value();
  Kit.Prepare2DDiagram(PaintBox1->size(), M(), f);
}

void Tplotterform::FinishDiagram() { Kit.FinishDiagram(PaintBox1); }

// Draws the family with the power along x, the parameter along y and the efficiency along z. While
// there are no curves or a range is empty, it draws a frame with placeholder captions instead.
void Tplotterform::DrawEfficiency3D() {
  const int m = M();
  const auto& curves = Engine().Wirkungsgradkurven;
  const double xMin = AchseXMinEdit->value(), xMax = AchseXMaxEdit->value();
  const double yMin = AchseYMinEdit->value(), yMax = AchseYMaxEdit->value();
  const double zMin = AchseZMinEdit->value(), zMax = AchseZMaxEdit->value();
  Frame3DSpec f;
  f.title = TitelEdit->text();
  f.xMin = xMin;
  f.xMax = xMax;
  // Both spans are divisors in the scaling below, so they must be positive. Swapped or equal
  // limits in the edits lead to the placeholder frame.
  const bool curvesShown = !curves.empty() && zMax - zMin > 0 && yMax - yMin > 0;
  if (curvesShown) {
    // The range edits are crossed: Y holds the efficiency (z axis), Z the parameter (y axis).
    f.yMin = zMin;
    f.yMax = zMax;
    f.zMin = yMin;
    f.zMax = yMax;
    // Scales the parameter axis to the length of the power axis and the efficiency axis to half of
    // it. With xMax = 100, parameters from 300 to 1000 get 100 / 700, which makes 100 long, and
    // efficiencies from 96 to 98 get 100 / 2 / 2 = 25, which makes 50.
    f.yFactor = xMax / (zMax - zMin);
    f.zFactor = xMax / (yMax - yMin) / 2;
    f.zoom = View.PaintScale / 75.0;
    f.xCaption = AchsentextXEdit->text();
    f.yCaption = AchsentextYEdit->text();
    f.zCaption = AchsentextZEdit->text();
    // The box returns -1 when nothing is selected, which is not a valid orientation, so the first
    // one is used then.
    const int o = std::max(0, AchsenTextOptionEdit->currentIndex());
    f.textOrientation = {o, o, o};
  } else {
    f.yMin = 0;
    f.yMax = 3;
    f.zMin = yMin;
    f.zMax = yMax;
    // The placeholder span of 3 is stretched to the length of the x axis as well.
    f.yFactor = xMax / 3;
    f.zFactor = xMax / (yMax - yMin);
    f.zoom = View.PaintScale / 100.0;
    f.xCaption = f.yCaption = f.zCaption = QStringLiteral("n/a [n/a]");
  }
  Kit.Prepare3DDiagram(PaintBox1->size(), m, f, View);
  if (curvesShown) {
    for (size_t i = 0; i < curves.size(); ++i) {
      const auto& c = curves[i];
      // The colour depends on the position in the family alone, so a curve has the same colour in
      // the 3D and the 2D view.
      Kit.SetPen(RGB(GetPlotColor(static_cast<int>(i))), 2 * m);
      if (c.Pac.empty()) continue;
      // Stops at the shorter of the two lists, which matters when a repaint falls into a running
      // sweep and the curve is not complete. Power is stored in W and drawn in kW: 50000 becomes
      // 50.
      for (size_t j = 0; j < c.Pac.size() && j < c.Eta.size(); ++j) {
        if (j == 0) Kit.MoveTo3D(c.Pac[j] / 1000, c.Parameter, c.Eta[j]);
        else Kit.DrawTo3D(c.Pac[j] / 1000, c.Parameter, c.Eta[j]);
      }
      Kit.LegendEntry(Fixed2(c.Parameter));
      if (DrawSymbolsCheckbox->isChecked())
        for (size_t j = 0; j < c.Pac.size() && j < c.Eta.size(); ++j)
          Kit.Marker3D(View.PaintSymbol, 5, Qt::red, c.Pac[j] / 1000, c.Parameter, c.Eta[j]);
    }
  }
  FinishDiagram();
}

// Here the Y edits are used as they stand for the efficiency. The parameter appears only in the
// legend, and a curve that has no points yet gets its entry too, unlike in the 3D view.
void Tplotterform::DrawEfficiency2D() {
  const int m = M();
  Prepare2DDiagram();
  const auto& curves = Engine().Wirkungsgradkurven;
  for (size_t i = 0; i < curves.size(); ++i) {
    const auto& c = curves[i];
    Kit.SetPen(RGB(GetPlotColor(static_cast<int>(i))), 2 * m);
    for (size_t j = 0; j < c.Pac.size() && j < c.Eta.size(); ++j) {
      if (j == 0) Kit.MoveTo(c.Pac[j] / 1000, c.Eta[j]);
      else Kit.DrawTo(c.Pac[j] / 1000, c.Eta[j]);
    }
    Kit.LegendEntry(Fixed2(c.Parameter));
  }
  FinishDiagram();
}

// Samples over the X range as it stands in the edits, so narrowing the axis also refines the
// curve: 200 steps from -0.02 to 0.04 s are 0.3 ms apart. Samples that are not a number are passed
// on as they are and form the gaps.
template <class F>
void Tplotterform::DrawTimeFunction(const QString& caption, const QColor& colour, F&& f, double scale, bool clamp) {
  Kit.SetPen(colour, 2 * M());
  const int steps = CurveResolutionEdit->value();
  const auto pts = SampleTimeFunction(AchseXMinEdit->value(), AchseXMaxEdit->value(), steps, f, scale, clamp);
  for (size_t k = 0; k < pts.size(); ++k) {
    if (k == 0) Kit.MoveTo(pts[k][0], pts[k][1]);
    else Kit.DrawTo(pts[k][0], pts[k][1]);
  }
  Kit.LegendEntry(caption);
}

// Common path of the time views. The frame is always drawn; curves are added only if a preset is
// selected and, where `needsChoice` is set, device and loss fraction are chosen and its formulas
// can be evaluated. Otherwise the frame stays empty.
void Tplotterform::DrawTimeView(std::initializer_list<TimeCurve> curves, bool needsChoice, bool borders) {
  Prepare2DDiagram();
  TCircuitData* c = CurrentCircuit();
  const TDevice* dev = &NoDevice();
  const TLossFraction* lf = &NoFraction();
  // Declared out here because `lf` points to it until the last curve is drawn; inside the block
  // below it would be gone by then.
  TLossFraction copy;
  bool ok = c != nullptr;
  if (ok && needsChoice) {
    ok = ValidChoice(dev, lf);
    if (ok) {
      copy = *lf;  // the stored loss fraction keeps its values
      try {
        EvalLossFractionValues(copy, Host().MainParser());
      } catch (const std::exception&) {
        ok = false;
      }
      lf = &copy;
    }
  }
  if (ok) {
    // The borders come first, so the curves are drawn over them.
    if (borders) DrawIntegrationBorders(*lf);
    FormulaParser& p = Host().MainParser();
    const TCalcSettings& st = Engine().CalcSettings;
    for (const TimeCurve& k : curves) {
      // Captions that are not translated are taken literally, without a lookup.
      const QString caption = k.translate ? qzt(k.caption) : QString::fromLatin1(k.caption);
      // A curve has its function either in `fn` or in `pfn`; the latter also gets the formula
      // parser. An exception thrown while sampling costs one point, not the whole diagram.
      DrawTimeFunction(
          caption, k.colour,
          [&](double t) { return k.fn ? k.fn(*c, *dev, *lf, t, st) : k.pfn(*c, *dev, *lf, t, p, st); }, k.scale,
          k.clamp);
    }
  }
  FinishDiagram();
}

// The switch and diode currents are limited below at 0, the inductor current is not, so a negative
// part of it remains visible.
void Tplotterform::DrawDCInductorCurrents() {
  DrawTimeView({{zt_noop("i.Swdc(t)"), true, Qt::red, nullptr, DCDCSwitchCurrentAt, 1, true},
                {zt_noop("i.Ddc(t)"), true, Qt::blue, nullptr, DCDCDiodeCurrentAt, 1, true},
                {zt_noop("i.Ldc(t)"), true, QColor(0, 255, 0), nullptr, DCDCInductorCurrentAt, 1, false}},
               true, false);
}

// Needs no device or loss fraction. The functions get the empty default objects in their place and
// must not depend on them.
void Tplotterform::DrawACInductorCurrent() {
  DrawTimeView({{zt_noop("i.Lac(t) PosEnv"), true, Qt::blue, ACCurrentUpperEnvelopeAt},
                {zt_noop("i.Lac(t) Ideal"), true, Qt::red, ACCurrentAt},
                {zt_noop("i.Lac(t) NegEnv"), true, QColor(0, 255, 0), ACCurrentLowerEnvelopeAt}},
               false, false);
}

// The power is scaled by 0.001 from W to kW, as the axis text says, so that it fits on one axis
// with voltage and current.
void Tplotterform::DrawACOutputQuantities() {
  DrawTimeView({{zt_noop("u.ac(t)"), true, Qt::blue, GridVoltageAt},
                {zt_noop("i.ac(t)"), true, Qt::red, ACCurrentAt},
                {zt_noop("p.ac(t)"), true, QColor(0, 255, 0), ACPowerAt, nullptr, 0.001}},
               false, false);
}

// Marks the left and right integration border as vertical lines. It expects an evaluated loss
// fraction, because the borders and the frequency are results of formulas; DrawTimeView() passes
// its evaluated copy.
void Tplotterform::DrawIntegrationBorders(const TLossFraction& lf) {
  const int m = M();
  const double T = Engine().CalcSettings.GridPeriod, F = lf.SwitchingFrequencyValue;
  const double yMin = AchseYMinEdit->value(), yMax = AchseYMaxEdit->value();
  Kit.SetPen(Qt::black, 2 * m);
  for (auto [b, letter] : {std::pair{lf.IntegrationBorderL, "L"}, std::pair{lf.IntegrationBorderR, "R"}}) {
    // The borders are angles in radians, where 2π is a full period. A border of π lies at 31.25 µs
    // for a switching frequency of 16000 Hz, or at 10 ms for a grid period of 0.02 s.
    const double t = lf.DeviceCurrentType < 4 ? b / 2 / std::numbers::pi / F : b / 2 / std::numbers::pi * T;
    Kit.MoveTo(t, yMin);
    // The line ends below the letter: with an upper limit of 500 it stops at 450 and the letter is
    // placed at 487.5.
    Kit.DrawTo(t, 0.9 * yMax);
    Kit.TextAt(Qt::black, QString::fromLatin1(letter), t, 0.975 * yMax);
  }
}

// The one view that shows the integration borders. Its four functions evaluate formulas and
// therefore go into the `pfn` place, with `fn` left null.
void Tplotterform::DrawSemiconductorLosses() {
  // The four captions are not translated.
  DrawTimeView({{"P.Cond(t)", false, Qt::red, nullptr, ConductionLossCallback},
                {"P.SwOn(t)", false, Qt::blue, nullptr, SwitchOnLossCallback},
                {"P.SwOff(t)", false, QColor(0, 128, 0), nullptr, SwitchOffLossCallback},
                {"P.SwRec(t)", false, QColor(128, 128, 0), nullptr, RecoveryLossCallback}},
               true, true);
}

// A device and a loss fraction must be chosen here although the function takes no parser; without
// them only the frame appears.
void Tplotterform::DrawDutyCycle() { DrawTimeView({{zt_noop("D_real(t)"), true, Qt::blue, CalcDutyCycleAt}}, true, false); }

// ------------------------------------------------------------ export

void Tplotterform::ExportGraphBtnClick() {
  FileDialogSpec spec;
  spec.title = qzt("Diagramm exportieren...");
  // Pairs of name and pattern separated by "|". Only the names are translated, the patterns must
  // stay as they are.
  spec.filter = qzt("Vektorgrafik (*.svg)") + QStringLiteral("|*.svg|") + qzt("Bitmap-Datei (*.bmp)") +
                QStringLiteral("|*.bmp|") + qzt("PNG-Bild (*.png)") + QStringLiteral("|*.png");
  // Matches the first filter, so a file name typed without an extension becomes an SVG file by
  // default.
  spec.defaultExt = QStringLiteral("svg");
  spec.overwritePrompt = true;
  // The kit brings the diagram and its paint routine along; the scale is a whole number from 1 to
  // 50, as limited by the edit.
  ExportDiagramPicture(Kit, spec, ScaleEdit->value());
}
