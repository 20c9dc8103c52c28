// The benchmark window's tab "Diagramme": 2-D and 3-D curve families of the
// efficiency, the losses or one device's loss kind over the output power.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/diagramexport.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"
#include "views/benchmarkfrm.h"

namespace {

QColor Colour(uint32_t packed) {
  uint8_t r = 0, g = 0, b = 0;
  UnpackRGB(packed, r, g, b);
  return QColor(r, g, b);
}

// A drop-down list that refills itself before it opens.
class DropDownBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // Runs before the base class opens its popup, so the list the user sees is already refilled. An
  // empty function is skipped, and the box then acts as a plain combo box.
  std::function<void()> OnDropDown;
  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }
};

// The order of the setters matters. A fresh spin box has two decimals and ends at 99.99, so
// setting the value first would clamp a start value of 100 to 99.99. With six decimals, value()
// returns what was set rounded to six places, which the equality test in QuantityClick works with.
QDoubleSpinBox* RangeEdit(QWidget* parent, const char* name, double value) {
  auto* e = new QDoubleSpinBox(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setDecimals(6);
  e->setSingleStep(0.01);
  e->setRange(-1e15, 1e15);
  e->setValue(value);
  return e;
}

QLineEdit* TextEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}

QLabel* TabLabel(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// The position is the item index in SemiconductorLossCombobox and also the kind passed to
// LossArray, so all three must keep the same order.
const char* const kLossKinds[4] = {zt_noop("Durchlassverluste"), zt_noop("Einschaltverluste"),
                                   zt_noop("Ausschaltverluste"), zt_noop("Recovery-Verluste")};
const char* const kTextOptions[3] = {zt_noop("Gerader Text (nah)"), zt_noop("Gerader Text (weit)"),
                                     zt_noop("Gedrehter Text")};

// Returns a reference into d, valid only while d lives. Kind 0 and anything outside 1 to 3,
// including the -1 of a combo box without a selection, yield the conduction losses.
const std::vector<double>& LossArray(const TThreadDevice& d, int kind) {
  switch (kind) {
    case 1: return d.SwitchOnLossValues;
    case 2: return d.SwitchOffLossValues;
    case 3: return d.SwitchRecLossValues;
    default: return d.ConductionLossValues;
  }
}

}  // namespace

// Creates the widgets, menus and timer and gives them their start state. It must run before
// ConnectDiagramTab and SetDiagramItemTexts, which dereference them. The start values set here
// reach no handler, because the signals are connected later.
QWidget* Tbenchmarkform::BuildDiagramTab() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  PaintBox1 = new DiagramBox(page);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setMinimumSize(400, 300);
  grid->addWidget(PaintBox1, 0, 0);

  // Right-hand panel.
  auto* right = new QWidget(page);
  auto* form = new QFormLayout(right);
  TitelEdit = TextEdit(right, "TitelEdit");
  form->addRow(TabLabel(right, zt_noop("Diagrammtitel:")), TitelEdit);
  auto* presetBox = new QComboBox(right);
  CircuitDataIndexBox = presetBox;
  CircuitDataIndexBox->setObjectName(QStringLiteral("CircuitDataIndexBox"));
  form->addRow(TabLabel(right, zt_noop("Angezeigtes Schaltungspreset:")), CircuitDataIndexBox);
  use3dcheckbox = new QCheckBox(right);
  use3dcheckbox->setObjectName(QStringLiteral("use3dcheckbox"));
  BindText(use3dcheckbox, "3D Darstellung");
  use3dcheckbox->setChecked(true);
  form->addRow(use3dcheckbox);
  // RadioButton1, RadioButton2 and RadioButton6 exclude one another because they share the parent
  // widget. Moving one to another parent would break the choice that CurveValue relies on.
  RadioButton1 = new QRadioButton(right);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  BindText(RadioButton1, "Wirkungsgrad");
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(right);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  BindText(RadioButton2, "Verlustleistung");
  RadioButton6 = new QRadioButton(right);
  RadioButton6->setObjectName(QStringLiteral("RadioButton6"));
  BindText(RadioButton6, "Halbleiterverluste");
  form->addRow(RadioButton1);
  form->addRow(RadioButton2);
  form->addRow(RadioButton6);
  auto* devices = new DropDownBox(right);
  // Refilling on opening picks up changes to the engine's device list without any notification.
  devices->OnDropDown = [this] { DeviceSelectBoxDropDown(); };
  DeviceSelectBox = devices;
  DeviceSelectBox->setObjectName(QStringLiteral("DeviceSelectBox"));
  // The width follows the fixed length of 16 characters instead of the longest entry, so long
  // device names don't widen the panel.
  DeviceSelectBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  DeviceSelectBox->setMinimumContentsLength(16);
  form->addRow(DeviceSelectBox);
  SemiconductorLossCombobox = new QComboBox(right);
  SemiconductorLossCombobox->setObjectName(QStringLiteral("SemiconductorLossCombobox"));
  // The items are placeholders: indexes work from here on, and SetDiagramItemTexts fills in the
  // words. Their number must match kLossKinds, since setItemText can't create an item.
  for (int i = 0; i < 4; ++i) SemiconductorLossCombobox->addItem(QString());
  SemiconductorLossCombobox->setCurrentIndex(0);
  form->addRow(SemiconductorLossCombobox);
  AchsentextXEdit = TextEdit(right, "AchsentextXEdit");
  AchsentextYEdit = TextEdit(right, "AchsentextYEdit");
  AchsentextZEdit = TextEdit(right, "AchsentextZEdit");
  form->addRow(TabLabel(right, zt_noop("Achsenbeschriftung:")), AchsentextXEdit);
  form->addRow(QStringLiteral("y"), AchsentextYEdit);
  form->addRow(QStringLiteral("z"), AchsentextZEdit);
  AchseXMinEdit = RangeEdit(right, "AchseXMinEdit", 0);
  AchseXMaxEdit = RangeEdit(right, "AchseXMaxEdit", 10);
  // The Y pair holds the plotted quantity, here an efficiency in percent to match the checked
  // RadioButton1. The Z pair below holds the input voltage.
  AchseYMinEdit = RangeEdit(right, "AchseYMinEdit", 85);
  AchseYMaxEdit = RangeEdit(right, "AchseYMaxEdit", 100);
  AchseZMinEdit = RangeEdit(right, "AchseZMinEdit", 0);
  AchseZMaxEdit = RangeEdit(right, "AchseZMaxEdit", 10);
  const std::pair<QDoubleSpinBox*, QDoubleSpinBox*> ranges[3] = {
      {AchseXMinEdit, AchseXMaxEdit}, {AchseYMinEdit, AchseYMaxEdit}, {AchseZMinEdit, AchseZMaxEdit}};
  for (int a = 0; a < 3; ++a) {
    auto* row = new QHBoxLayout;
    row->addWidget(ranges[a].first);
    row->addWidget(ranges[a].second);
    if (a == 0) form->addRow(TabLabel(right, zt_noop("Achsenskalierung (Min/Max):")), row);
    else form->addRow(QString(QChar(a == 1 ? 'y' : 'z')), row);
  }
  AutoScaleCheckbox = new QCheckBox(right);
  AutoScaleCheckbox->setObjectName(QStringLiteral("AutoScaleCheckbox"));
  BindText(AutoScaleCheckbox, "Automatische Skalierung");
  AutoScaleCheckbox->setChecked(true);
  form->addRow(AutoScaleCheckbox);
  right->setMaximumWidth(520);
  grid->addWidget(right, 0, 1);

  // Panel under the paint box.
  auto* bottom = new QWidget(page);
  auto* bl = new QHBoxLayout(bottom);
  bl->setContentsMargins(0, 0, 0, 0);
  Group2D = new QGroupBox(bottom);
  Group2D->setObjectName(QStringLiteral("Group2D"));
  BindText(Group2D, " 2D Einstellungen ");
  auto* g2 = new QGridLayout(Group2D);
  // A second exclusive group, separate from the quantity buttons because its parent is Group2D. It
  // decides which parameter the 2-D curves run over.
  RadioButton3 = new QRadioButton(Group2D);
  BindText(RadioButton3, "cosφ und Uin");
  RadioButton4 = new QRadioButton(Group2D);
  BindText(RadioButton4, "Nur cosφ");
  RadioButton5 = new QRadioButton(Group2D);
  BindText(RadioButton5, "Nur Uin");
  RadioButton5->setChecked(true);
  cosphiuinselector = new QComboBox(Group2D);
  cosphiuinselector->setObjectName(QStringLiteral("cosphiuinselector"));
  cosphiuinselector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  g2->addWidget(RadioButton3, 0, 0);
  g2->addWidget(RadioButton4, 1, 0);
  g2->addWidget(RadioButton5, 2, 0);
  g2->addWidget(TabLabel(Group2D, zt_noop("Scharparameter:")), 0, 1);
  g2->addWidget(cosphiuinselector, 1, 1);
  // Hidden because use3dcheckbox starts checked. use3dcheckboxClick shows one of Group2D and
  // Group3D and hides the other.
  Group2D->hide();
  bl->addWidget(Group2D);
  Group3D = new QGroupBox(bottom);
  Group3D->setObjectName(QStringLiteral("Group3D"));
  BindText(Group3D, " 3D Einstellungen ");
  auto* g3 = new QVBoxLayout(Group3D);
  nogridcheckbox = new QCheckBox(Group3D);
  nogridcheckbox->setObjectName(QStringLiteral("nogridcheckbox"));
  BindText(nogridcheckbox, "Keine Gitterlinien");
  AchsenTextOptionEdit = new QComboBox(Group3D);
  AchsenTextOptionEdit->setObjectName(QStringLiteral("AchsenTextOptionEdit"));
  for (int i = 0; i < 3; ++i) AchsenTextOptionEdit->addItem(QString());
  AchsenTextOptionEdit->setCurrentIndex(2);
  DrawSymbolsCheckbox = new QCheckBox(Group3D);
  DrawSymbolsCheckbox->setObjectName(QStringLiteral("DrawSymbolsCheckbox"));
  BindText(DrawSymbolsCheckbox, "Berechnungspunkte");
  g3->addWidget(nogridcheckbox);
  g3->addWidget(AchsenTextOptionEdit);
  g3->addWidget(DrawSymbolsCheckbox);
  bl->addWidget(Group3D);
  auto* ex = new QGroupBox(bottom);
  BindText(ex, " Diagramm exportieren ");
  auto* el = new QGridLayout(ex);
  ScaleEdit = new QSpinBox(ex);
  ScaleEdit->setObjectName(QStringLiteral("ScaleEdit"));
  ScaleEdit->setRange(1, 50);
  ScaleEdit->setValue(1);
  ExportGraphBtn = new QPushButton(ex);
  ExportGraphBtn->setObjectName(QStringLiteral("ExportGraphBtn"));
  BindText(ExportGraphBtn, "Datei...");
  BindTip(ExportGraphBtn, "Diagramm in Datei speichern...");
  CopyToClipboardBtn = new QPushButton(ex);
  CopyToClipboardBtn->setObjectName(QStringLiteral("CopyToClipboardBtn"));
  BindText(CopyToClipboardBtn, "Zwischenablage...");
  BindTip(CopyToClipboardBtn, "Diagramm in Zwischenablage kopieren...");
  el->addWidget(TabLabel(ex, zt_noop("Skalierung für WMF:")), 0, 0);
  el->addWidget(ScaleEdit, 0, 1);
  el->addWidget(ExportGraphBtn, 1, 0);
  el->addWidget(CopyToClipboardBtn, 1, 1);
  bl->addWidget(ex);
  bl->addStretch(1);
  grid->addWidget(bottom, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);

  DiagramExportFileMenu = new QMenu(this);
  DiagramClipboardMenu = new QMenu(this);
  RotationTimer = new QTimer(this);
  // Sets the pace without starting the timer: 40 ms gives at most 25 rotation steps a second.
  RotationTimer->setInterval(40);
  return page;
}

// Shows a translated default and remembers what was shown, so that SetDiagramItemTexts can later
// tell a default from the user's own text. An edit gets one record, which later calls overwrite.
// The record is complete before setText, because that may fire textChanged and run handlers at
// once.
void Tbenchmarkform::SetDefaultText(QLineEdit* edit, const char* german) {
  auto it = std::find_if(defaultTexts_.begin(), defaultTexts_.end(), [edit](const DefaultText& d) { return d.edit == edit; });
  if (it == defaultTexts_.end()) it = defaultTexts_.insert(defaultTexts_.end(), {edit, german, QString()});
  it->german = german;
  it->shown = qzt(german);
  edit->setText(it->shown);
}

// Can run again after a language change. A field whose text still equals the remembered default is
// translated anew; one where the user typed something else stays. The edits in this loop already
// have a record, so SetDefaultText inserts nothing and the iteration stays valid.
void Tbenchmarkform::SetDiagramItemTexts() {
  // Texts the user has not changed follow the language.
  for (DefaultText& d : defaultTexts_)
    if (d.edit->text() == d.shown) SetDefaultText(d.edit, d.german);
  for (int i = 0; i < 4; ++i) SemiconductorLossCombobox->setItemText(i, qzt(kLossKinds[i]));
  for (int i = 0; i < 3; ++i) AchsenTextOptionEdit->setItemText(i, qzt(kTextOptions[i]));
  // Clearing deletes the actions the menus own, together with their connections. Without it a
  // second call would list the entries twice.
  DiagramExportFileMenu->clear();
  DiagramClipboardMenu->clear();
  // Captures just this, so the copies held by the menu connections stay usable after the function
  // returns. The factor from ScaleEdit applies to the vector format; a bitmap is exported with
  // factor 1.
  auto fileExport = [this](const char* ext, const char* filter, bool vector) {
    RunCommand([&] {
      FileDialogSpec spec;
      spec.title = qzt("Diagramm exportieren");
      spec.filter = qzt(filter);
      spec.defaultExt = QString::fromLatin1(ext);
      spec.fileName = qzt("Diagramm") + '.' + QString::fromLatin1(ext);
      ExportDiagramPicture(kit_, spec, vector ? ScaleEdit->value() : 1);
    });
  };
  connect(DiagramExportFileMenu->addAction(qzt("...als Bitmap (BMP)")), &QAction::triggered, this,
          [fileExport] { fileExport("bmp", zt_noop("Bitmap-Datei (*.bmp)|*.bmp|Alle Dateien (*.*)|*.*"), false); });
  connect(DiagramExportFileMenu->addAction(qzt("...als Metadatei (WMF)")), &QAction::triggered, this,
          [fileExport] { fileExport("wmf", zt_noop("Windows-Meta-Datei (*.wmf)|*.wmf|Alle Dateien (*.*)|*.*"), true); });
  connect(DiagramClipboardMenu->addAction(qzt("...als Bitmap (BMP)")), &QAction::triggered, this,
          Command([this] { kit_.CopyToClipboard(); }));
}

// Sets the default texts before connecting textChanged, so filling the fields doesn't trigger a
// repaint for each one.
void Tbenchmarkform::ConnectDiagramTab() {
  SetDefaultText(TitelEdit, zt_noop("Eta über Pac und Uin"));
  SetDefaultText(AchsentextXEdit, zt_noop("AC-Ausgangsleistung [kW]"));
  SetDefaultText(AchsentextYEdit, zt_noop("Wirkungsgrad [%]"));
  SetDefaultText(AchsentextZEdit, zt_noop("Eingangsspannung [V]"));
  // The kit, the paint box and the mouse navigation share one drawing routine, so they all show
  // the same diagram.
  kit_.SetPaintRoutine([this] { RepaintGraph(); });
  PaintBox1->OnPaint = [this] { RepaintGraph(); };
  AttachNavigation(PaintBox1, view_, [this] { RepaintGraph(); });
  PaintBox1->installEventFilter(this);
  // While another tab is current or the window is hidden, a tick neither turns the view nor draws.
  // The rotation then continues from the angle where it stopped.
  connect(RotationTimer, &QTimer::timeout, this, [this] {
    if (PageControl1->currentIndex() != Diagramme || !isVisible()) return;
    NavAutoRotate(view_);
    RepaintGraph();
  });
  const auto change = Command([this] { TitelEditChange(); });
  for (QLineEdit* e : {TitelEdit, AchsentextXEdit, AchsentextYEdit, AchsentextZEdit})
    connect(e, &QLineEdit::textChanged, this, change);
  // valueChanged, like textChanged above, also fires when code sets a value, which is why
  // QuantityClick needs DontRefresh. The clicked and activated signals used below come from user
  // actions alone.
  for (QDoubleSpinBox* e : {AchseXMinEdit, AchseXMaxEdit, AchseYMinEdit, AchseYMaxEdit, AchseZMinEdit, AchseZMaxEdit})
    connect(e, &QDoubleSpinBox::valueChanged, this, change);
  for (QRadioButton* r : {RadioButton3, RadioButton4, RadioButton5}) connect(r, &QRadioButton::clicked, this, change);
  connect(nogridcheckbox, &QCheckBox::clicked, this, change);
  connect(AchsenTextOptionEdit, &QComboBox::activated, this, change);
  connect(cosphiuinselector, &QComboBox::activated, this, Command([this] { RepaintGraph(); }));
  connect(DrawSymbolsCheckbox, &QCheckBox::clicked, this, Command([this] { RepaintGraph(); }));
  connect(use3dcheckbox, &QCheckBox::clicked, this, Command([this] { use3dcheckboxClick(); }));
  connect(RadioButton1, &QRadioButton::clicked, this, Command([this] { RadioButton1Click(); }));
  connect(RadioButton2, &QRadioButton::clicked, this, Command([this] { RadioButton2Click(); }));
  connect(RadioButton6, &QRadioButton::clicked, this, Command([this] { RadioButton6Click(); }));
  connect(CircuitDataIndexBox, &QComboBox::activated, this, Command([this] { CircuitDataIndexBoxChange(); }));
  const auto semiconductor = Command([this] {
    RadioButton6Click();
    RepaintGraph();
  });
  connect(DeviceSelectBox, &QComboBox::activated, this, semiconductor);
  connect(SemiconductorLossCombobox, &QComboBox::activated, this, semiconductor);
  // Just below the button.
  for (auto [btn, menu] : {std::pair{ExportGraphBtn, DiagramExportFileMenu}, std::pair{CopyToClipboardBtn, DiagramClipboardMenu}})
    connect(btn, &QPushButton::clicked, this,
            [btn, menu] { menu->popup(btn->mapToGlobal(QPoint(0, btn->height()))); });
  SetDiagramItemTexts();
}

// ------------------------------------------------------------------ handlers

const std::vector<std::vector<TScharValue>>* Tbenchmarkform::ShownPreset() const {
  // The outer index of the result is the power factor, the inner one the input voltage. An index
  // outside ScharValues, such as -1 for no selection, gives nullptr. The pointer leads into the
  // session's data, so fetch it anew rather than keep it.
  const int i = session_->global_circuitdata_index;
  if (i < 0 || static_cast<size_t>(i) >= session_->ScharValues.size()) return nullptr;
  return &session_->ScharValues[static_cast<size_t>(i)];
}

void Tbenchmarkform::CircuitDataIndexBoxChange() {
  // Must come first: the drawing code finds its data through this session index, not through the
  // combo box.
  session_->global_circuitdata_index = CircuitDataIndexBox->currentIndex();
  TitelEditChange();
  PaintBox2Paint();
  PaintBox3Paint();
}

void Tbenchmarkform::RadioButton1Click() { QuantityClick(0); }
void Tbenchmarkform::RadioButton2Click() { QuantityClick(1); }
void Tbenchmarkform::RadioButton6Click() { QuantityClick(2); }

// Switches titles, captions and, if wanted, axis ranges to one quantity: 0 is efficiency, 1 total
// losses, 2 one loss kind of the selected device. DontRefresh holds back the repaint that each
// changed field would cause through TitelEditChange, so one repaint at the end suffices. The flag
// is false afterwards, even if the caller had set it.
void Tbenchmarkform::QuantityClick(int kind) {
  DontRefresh = true;
  static const char* const titles[3] = {zt_noop("Eta über Pac und Uin"), zt_noop("Ploss über Pac und Uin"),
                                        zt_noop("Halbleiterverluste über Pac und Uin")};
  // Replaces whatever stands in the field, including a title the user typed. The z caption is left
  // alone, as the voltage axis is the same for all three quantities.
  SetDefaultText(TitelEdit, titles[kind]);
  SetDefaultText(AchsentextXEdit, zt_noop("AC-Ausgangsleistung [kW]"));
  SetDefaultText(AchsentextYEdit, kind == 0 ? zt_noop("Wirkungsgrad [%]") : zt_noop("Verlustleistung [W]"));

  // The minima start high and the maxima low, so the first suitable point replaces them.
  double etaMin = 100, etaMax = 0, uinMin = 1e12, uinMax = 0, valueMax = 0;
  bool any = false;
  const int device = DeviceSelectBox->currentIndex();
  const int lossKind = SemiconductorLossCombobox->currentIndex();
  if (const auto* rows = ShownPreset())
    for (const auto& row : *rows)
      for (const TScharValue& p : row) {
        // A point without data for the selected device doesn't count towards the voltage range
        // either. If this skips all points, any stays false and the ranges are kept.
        if (kind == 2 && (device < 0 || static_cast<size_t>(device) >= p.ThreadDevices.size())) continue;
        any = true;
        if (p.Uin > uinMax) uinMax = p.Uin;
        if (p.Uin < uinMin && (kind != 0 || p.Uin > 0)) uinMin = p.Uin;
        for (size_t k = 0; k < p.CalcValues.size(); ++k) {
          const TCalcValues& v = p.CalcValues[k];
          // Points not calculated would otherwise pull the scale towards meaningless values. For
          // the same reason an efficiency of 0 is kept out of the minimum below.
          if (!v.Calculated) continue;
          if (kind == 0) {
            const double eta = v.Eta;
            if (eta > 0 && eta < etaMin) etaMin = eta;
            if (eta > etaMax) etaMax = eta;
          } else if (kind == 1) {
            valueMax = std::max(valueMax, static_cast<double>(v.Ploss));
          } else {
            const auto& values = LossArray(p.ThreadDevices[static_cast<size_t>(device)], lossKind);
            // The loss array of a device may be shorter than CalcValues, so the index is checked
            // against both.
            if (k < values.size()) valueMax = std::max(valueMax, values[k]);
          }
        }
      }
  // Without a point to scale by, the ranges stay as they are.
  if (AutoScaleCheckbox->isChecked() && any) {
    // Leaves 15 percent of room at both ends: voltages from 400 to 800 V give an axis from 340 to
    // 920.
    AchseZMaxEdit->setValue(uinMax * 1.15);
    AchseZMinEdit->setValue(uinMin * 0.85);
    if (kind == 0) {
      // Efficiencies lie close together, so the margin is a fixed 0.05 points: 96.2 to 98.4
      // becomes 96.15 to 98.45.
      AchseYMaxEdit->setValue(etaMax + 0.05);
      AchseYMinEdit->setValue(etaMin - 0.05);
    } else {
      AchseYMaxEdit->setValue(valueMax * 1.15);
      AchseYMinEdit->setValue(0);
    }
    double pacmax = 0;
    const int preset = Host().PresetBoxItemIndex();
    if (preset >= 0 && static_cast<size_t>(preset) < Engine().CircuitData.size())
      pacmax = Engine().CircuitData[static_cast<size_t>(preset)].DCAC.Pacmax;
    // Converts to the kW of the x axis, as DrawCurve does with Pac: 5000 gives 5.
    AchseXMaxEdit->setValue(pacmax / 1000);
    AchseXMinEdit->setValue(0);
    // Keeps an axis from having no length. Without a valid preset pacmax is 0, so x would run from
    // 0 to 0 and is widened to 0 to 10; the same happens to y when all losses are 0.
    // Repaint3DGraph divides by the y and z spans.
    for (auto [lo, hi] : {std::pair{AchseZMinEdit, AchseZMaxEdit}, std::pair{AchseYMinEdit, AchseYMaxEdit},
                          std::pair{AchseXMinEdit, AchseXMaxEdit}})
      if (lo->value() == hi->value()) hi->setValue(hi->value() + 10);
  }
  DontRefresh = false;
  RepaintGraph();
}

// Rebuilds the list of the fixed 2-D parameter from the input grids and then repaints, unless
// DontRefresh is set. It serves as the common handler for texts, ranges and display options, not
// just for the title.
void Tbenchmarkform::TitelEditChange() {
  // Read before clear(), which drops the selection.
  const int remembered = cosphiuinselector->currentIndex();
  {
    const QSignalBlocker block(cosphiuinselector);
    if (RadioButton3->isChecked()) {
      // With both parameters varying there is nothing to fix. The list is kept, so its selection
      // is still there when the user goes back.
      cosphiuinselector->setEnabled(false);
    } else {
      cosphiuinselector->setEnabled(true);
      cosphiuinselector->clear();
      // The list offers the parameter that is not varied: voltages when the curves run over cosφ,
      // power factors otherwise. Grid row 0 is left out, so item 0 stands for grid row 1 and the
      // item index can serve directly as data index in Repaint2DGraph.
      if (RadioButton4->isChecked())
        for (int r = 1; r < UinGrid->rowCount(); ++r)
          cosphiuinselector->addItem(QStringLiteral("Uin = ") + GridCell(UinGrid, r) + QStringLiteral(" V"));
      else
        for (int r = 1; r < CosphiGrid->rowCount(); ++r)
          cosphiuinselector->addItem(QStringLiteral("cosφ = ") + GridCell(CosphiGrid, r));
      // If item 4 was selected and three items remain, the selection falls back to 0. In an empty
      // list the index stays -1, which Repaint2DGraph checks for.
      cosphiuinselector->setCurrentIndex(remembered >= 0 && remembered < cosphiuinselector->count() ? remembered : 0);
    }
  }
  if (AchsenTextOptionEdit->currentIndex() < 0) AchsenTextOptionEdit->setCurrentIndex(2);
  if (!DontRefresh) RepaintGraph();
}

void Tbenchmarkform::DeviceSelectBoxDropDown() {
  const int index = DeviceSelectBox->currentIndex();
  const QSignalBlocker block(DeviceSelectBox);
  DeviceSelectBox->clear();
  for (const TDevice& d : Engine().Devices)
    DeviceSelectBox->addItem(QString::fromStdString(d.Identifier + " (" + d.Manufacturer + " " + d.Name + ")"));
  if (index >= 0 && index < DeviceSelectBox->count()) DeviceSelectBox->setCurrentIndex(index);
}

void Tbenchmarkform::use3dcheckboxClick() {
  Group2D->setVisible(!use3dcheckbox->isChecked());
  Group3D->setVisible(use3dcheckbox->isChecked());
  RepaintGraph();
}

void Tbenchmarkform::PrepareViews() {
  PrepareChartViews();
  PrepareDiagramTab();
  PaintBox2Paint();
  PaintBox3Paint();
  PaintBox4Paint();
}

// Puts the tab back to its start state for the current engine data: efficiency, 3-D, first device
// and default view.
void Tbenchmarkform::PrepareDiagramTab() {
  DontRefresh = true;
  {
    const QSignalBlocker block(CircuitDataIndexBox);
    CircuitDataIndexBox->clear();
    // Entries keep the order of CircuitData, because the chosen position becomes
    // global_circuitdata_index.
    for (const TCircuitData& c : Engine().CircuitData) CircuitDataIndexBox->addItem(QString::fromStdString(c.Description));
    CircuitDataIndexBox->setCurrentIndex(session_->global_circuitdata_index);
  }
  DeviceSelectBoxDropDown();
  // Overrides the position that DeviceSelectBoxDropDown has just restored; -1 stands for an empty
  // device list.
  DeviceSelectBox->setCurrentIndex(DeviceSelectBox->count() > 0 ? 0 : -1);
  RadioButton1->setChecked(true);
  use3dcheckbox->setChecked(true);
  Group2D->hide();
  Group3D->show();
  // Called by hand because setChecked doesn't emit clicked. It also clears DontRefresh, so the
  // TitelEditChange at the end does repaint.
  RadioButton1Click();
  // These two mouse fields survive the reset. The rest of view_, such as PaintScale and
  // MouseIsDown, returns to its defaults.
  const QPoint lastDown = view_.LastMouseDown;
  const int over = view_.MouseOverPaintbox;
  view_ = DiagramViewState{};
  view_.LastMouseDown = lastDown;
  view_.MouseOverPaintbox = over;
  TitelEditChange();
}

// ------------------------------------------------------------------ drawing

void Tbenchmarkform::RepaintGraph() {
  // Both branches read the widgets and the session afresh, so a caller needs no preparation beyond
  // storing its change there.
  if (use3dcheckbox->isChecked()) Repaint3DGraph();
  else Repaint2DGraph();
}

// Picks the value of point k for the quantity chosen by the radio buttons. False means there is
// nothing to draw; value is then unchanged and must not be used. DrawCurve answers with a gap,
// Draw3DGridLines by leaving out the line.
bool Tbenchmarkform::CurveValue(const TScharValue& p, size_t k, double& value) const {
  if (k >= p.CalcValues.size() || !p.CalcValues[k].Calculated) return false;  // not drawn as 0
  if (RadioButton1->isChecked()) {
    value = p.CalcValues[k].Eta;
  } else if (RadioButton2->isChecked()) {
    value = p.CalcValues[k].Ploss;
  } else {
    const int device = DeviceSelectBox->currentIndex();
    if (device < 0 || static_cast<size_t>(device) >= p.ThreadDevices.size()) return false;
    const auto& values = LossArray(p.ThreadDevices[static_cast<size_t>(device)], SemiconductorLossCombobox->currentIndex());
    if (k >= values.size()) return false;
    value = values[k];
  }
  return true;
}

// Draws one curve over the output power in the pen the caller has set. If points 0, 1, 3 and 4
// have values and 2 has none, two separate lines appear, 0 to 1 and 3 to 4. A single point between
// two gaps just moves the pen, so it shows in 3-D with markers on but not as a line.
void Tbenchmarkform::DrawCurve(const TScharValue& p, bool in3d) {
  const QColor pen = kit_.PenColor();
  const bool markers = in3d && DrawSymbolsCheckbox->isChecked();
  bool down = false, first = true;
  for (size_t k = 0; k < p.CalcValues.size(); ++k) {
    double v = 0;
    if (!CurveValue(p, k, v)) {
      down = false;  // the line resumes at the next point with a value
      continue;
    }
    // In kW, the unit of the x range fields.
    const double x = p.CalcValues[k].Pac / 1000;
    if (in3d) {
      if (down) kit_.DrawTo3D(x, p.Uin, v);
      else kit_.MoveTo3D(x, p.Uin, v);
    } else {
      if (down) kit_.DrawTo(x, v);
      else kit_.MoveTo(x, v);
    }
    down = true;
    if (markers) {
      // In the loss view the first marker is red.
      kit_.Marker3D(view_.PaintSymbol, 5.0 * kit_.Factor(), first && RadioButton2->isChecked() ? QColor(Qt::red) : pen,
                    x, p.Uin, v);
      first = false;
    }
  }
}

// Needs a shown preset and indexes within it; nothing is checked here, so callers loop over the
// existing rows. A point set without values gets neither curve nor legend entry.
void Tbenchmarkform::Draw2DCurve(int i, int j) {
  const TScharValue& p = (*ShownPreset())[static_cast<size_t>(i)][static_cast<size_t>(j)];
  if (p.CalcValues.empty()) return;
  DrawCurve(p, false);
  const char sep = UserDecimalSeparator();
  kit_.LegendEntry(QString::fromStdString(FormatFixed(p.cosphi, 15, 2, sep) + "/" + FormatGeneral(p.Uin, sep) + "V"));
}

void Tbenchmarkform::Repaint2DGraph() {
  const auto* rows = ShownPreset();
  if (!rows || PaintBox1->width() <= 0 || PaintBox1->height() <= 0) return;
  // Pen widths are multiplied by this factor: at 4, a curve is drawn 8 wide. The lower bound of 1
  // keeps the pen from vanishing at mode 0.
  const int m = std::max(1, Host().AntiAliasMode());
  Frame2DSpec f;
  f.title = TitelEdit->text();
  f.xCaption = AchsentextXEdit->text();
  f.yCaption = AchsentextYEdit->text();
  f.xMin = AchseXMinEdit->value();
  f.xMax = AchseXMaxEdit->value();
  f.yMin = AchseYMinEdit->value();
  f.yMax = AchseYMaxEdit->value();
  f.top = 100;  // the legend row above the y caption
  kit_.Prepare2DDiagram(PaintBox1->size(), m, f);
  // Without data the frame alone is drawn. Without a shown preset the function has already
  // returned, leaving the box as it was.
  if (!rows->empty() && !(*rows)[0].empty()) {
    // Means a voltage index with RadioButton4 and a power factor index with RadioButton5.
    const int k = cosphiuinselector->currentIndex();
    const int n = static_cast<int>(rows->size());
    if (RadioButton3->isChecked()) {
      for (int i = 0; i < n; ++i) {
        const int uins = static_cast<int>((*rows)[static_cast<size_t>(i)].size());
        for (int j = 0; j < uins; ++j) {
          // Numbers the curves row by row so that neighbours differ: with three voltages per row,
          // i = 2 and j = 1 give colour 7.
          kit_.SetPen(Colour(GetPlotColor(j + i * uins)), 2.0 * m);
          Draw2DCurve(i, j);
        }
      }
    } else if (RadioButton4->isChecked()) {
      // One curve per power factor at voltage k. The list is filled from the grid, which can hold
      // more rows than there are calculated voltages, so the index is checked for each row.
      for (int i = 0; i < n; ++i)
        if (k >= 0 && static_cast<size_t>(k) < (*rows)[static_cast<size_t>(i)].size()) {
          kit_.SetPen(Colour(GetPlotColor(i)), 2.0 * m);
          Draw2DCurve(i, k);
        }
    } else if (k >= 0 && k < n) {
      const int uins = static_cast<int>((*rows)[static_cast<size_t>(k)].size());
      for (int i = 0; i < uins; ++i) {
        kit_.SetPen(Colour(GetPlotColor(i)), 2.0 * m);
        Draw2DCurve(k, i);
      }
    }
  }
  kit_.FinishDiagram(PaintBox1);
}

// legendEntry: false for the further voltage rows of a power factor, so the
// legend lists each power factor once and stays readable.
void Tbenchmarkform::Draw3DCurve(int i, int j, bool legendEntry) {
  const TScharValue& p = (*ShownPreset())[static_cast<size_t>(i)][static_cast<size_t>(j)];
  if (p.CalcValues.empty()) return;
  DrawCurve(p, true);
  if (legendEntry)
    kit_.LegendEntry(QStringLiteral("cosphi=") + QString::fromStdString(FormatFixed(p.cosphi, 15, 2, UserDecimalSeparator())));
}

// Joins the curves of two neighbouring voltages of one power factor at equal point indexes. The
// last voltage has no neighbour and returns at once. A line is drawn where both ends have a value.
void Tbenchmarkform::Draw3DGridLines(int i, int j) {
  const auto& row = (*ShownPreset())[static_cast<size_t>(i)];
  if (static_cast<size_t>(j) + 1 >= row.size()) return;
  const TScharValue& a = row[static_cast<size_t>(j)];
  const TScharValue& b = row[static_cast<size_t>(j) + 1];
  const size_t n = a.CalcValues.size();
  // Every n/20th point, at least every point, so the loop ends for any n.
  for (size_t d = 0; d < n;) {
    double va = 0, vb = 0;
    if (d < b.CalcValues.size() && CurveValue(a, d, va) && CurveValue(b, d, vb)) {
      kit_.MoveTo3D(a.CalcValues[d].Pac / 1000, a.Uin, va);
      kit_.DrawTo3D(b.CalcValues[d].Pac / 1000, b.Uin, vb);
    }
    // With 100 points the step is 5: 0, 5, 10 and so on. With 10 points it is 0.5, and 0.5 rounds
    // to 0; d + 1 then takes over, so the loop moves on.
    const auto next = static_cast<size_t>(RoundHalfEven(static_cast<double>(d) + static_cast<double>(n) / 20));
    d = next > d ? next : d + 1;
  }
}

void Tbenchmarkform::Repaint3DGraph() {
  if (PaintBox1->width() <= 0 || PaintBox1->height() <= 0) return;
  const int m = std::max(1, Host().AntiAliasMode());
  const auto* rows = ShownPreset();
  Frame3DSpec f;
  f.title = TitelEdit->text();
  // Covers a missing preset too, so the code after this branch may use rows without a further
  // check. It then draws a neutral frame with placeholder captions.
  const bool empty = !rows || rows->empty() || (*rows)[0].empty() || (*rows)[0][0].CalcValues.empty();
  if (empty) {
    f.xMin = 0, f.xMax = 10, f.yMin = 0, f.yMax = 3, f.zMin = 0, f.zMax = 10;
    // Stretches the y span of 3 to the same length as the x span of 10.
    f.yFactor = 10.0 / 3;
    f.zFactor = 1;
    f.zoom = view_.PaintScale / 100.0;
    f.xCaption = f.yCaption = f.zCaption = QStringLiteral("n/a [n/a]");
    f.textOrientation = {2, 2, 2};
    kit_.Prepare3DDiagram(PaintBox1->size(), m, f, view_);
    kit_.FinishDiagram(PaintBox1, 50.0 * m);
    return;
  }
  // The axes swap names here: the frame's y axis takes the Z fields (voltage), and its z axis,
  // which points to the plotted value, takes the Y fields. DrawCurve passes its coordinates in the
  // same order.
  f.xMin = AchseXMinEdit->value();
  f.xMax = AchseXMaxEdit->value();
  // This margin comes on top of the one from automatic scaling: fields of 340 and 920 give an axis
  // from 289 to 1058.
  f.yMin = AchseZMinEdit->value() * 0.85;
  f.yMax = AchseZMaxEdit->value() * 1.15;
  if (RadioButton1->isChecked()) {
    f.zMin = AchseYMinEdit->value() - 0.05;
    // An efficiency axis doesn't go beyond 100 percent, even with the margin.
    f.zMax = std::min(100.0, AchseYMaxEdit->value() + 0.05);
  } else {
    f.zMin = AchseYMinEdit->value() * 0.85;
    f.zMax = AchseYMaxEdit->value() * 1.15;
  }
  // Brings units of very different size to comparable lengths. With xMax = 10 and a voltage span
  // of 769 the factor is about 0.013, making the y axis 10 long; the z axis gets half of that.
  f.yFactor = f.xMax / (f.yMax - f.yMin);
  f.zFactor = f.xMax / (f.zMax - f.zMin) / 2;
  f.zoom = view_.PaintScale / 75.0;
  f.xCaption = AchsentextXEdit->text();
  f.yCaption = AchsentextZEdit->text();
  f.zCaption = AchsentextYEdit->text();
  // A combo box without a selection returns -1, which becomes orientation 0.
  const int orientation = std::max(0, AchsenTextOptionEdit->currentIndex());
  f.textOrientation = {orientation, orientation, orientation};
  kit_.Prepare3DDiagram(PaintBox1->size(), m, f, view_);
  const int n = static_cast<int>(rows->size());
  for (int i = 0; i < n; ++i) {
    // All voltages of a power factor share one colour, graded from the first row to the last. That
    // is why one legend entry per row, given at j == 0, is enough.
    const QColor colour = Colour(ColorRamp(0, std::max(0, n - 1), i, 0xFF0000, 0x0000FF, 255));
    const int uins = static_cast<int>((*rows)[static_cast<size_t>(i)].size());
    for (int j = 0; j < uins; ++j) {
      // Set again for each curve, because the grid lines below switch to a pen of half the width.
      kit_.SetPen(colour, 2.0 * m);
      Draw3DCurve(i, j, j == 0);
      // While the mouse button is held the grid lines are left out, which keeps dragging the view
      // quicker.
      if (!view_.MouseIsDown && !nogridcheckbox->isChecked() && j < uins - 1) {
        kit_.SetPen(colour, m);
        Draw3DGridLines(i, j);
      }
    }
  }
  kit_.FinishDiagram(PaintBox1, 50.0 * m);
}
