/*
 * Builds and runs a tab that edits one family of curves. Refresh fills the controls from the
 * family with their signals blocked; edits come back through value handlers that return early
 * while the host reports Updating and write straight into the family. Selection, add, edit, remove
 * and count changes end in RefreshAll, which asks the host to refresh instead of calling Refresh
 * itself. The selection lives in setIndex_ and subIndex_, which may be out of range after a
 * removal, so ValidSet or ValidCurve is checked before use. Grid edits are refitted only when
 * focus leaves the grid.
 */
#include "editors/curvefamilytab.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/format.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/command.h"
#include "platform/gui/images.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

namespace {

// AddSetClick and EditSetClick refuse this temperature although it lies inside the int32 range
// they otherwise accept.
constexpr int32_t kPlaceholderTemperature = -10000;
const char* const kRefused =
    zt_noop("Der eingegebene Wert ist ungültig oder bereits vorhanden. Bitte geben Sie einen neuen Wert ein...");

// Forwards presses on the coefficient labels.
class LabelClicks : public QObject {
 public:
  LabelClicks(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}
  // Acts on the release of any mouse button, and returns false so that the label still gets the
  // event. Build installs one instance on all three labels, with the tab as its parent and so its
  // owner.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) onClick_();
    return false;
  }

 private:
  std::function<void()> onClick_;
};

QPushButton* PictureButton(const char* icon, const char* hint, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setIcon(ZIcon(icon));
  b->setFixedSize(26, 24);
  b->setAutoDefault(false);
  BindTip(b, hint);
  return b;
}

}  // namespace

QString CurveGridText(double value) { return QString::fromStdString(FormatFixed(value, 18, 5, ',')); }

std::optional<double> ReadCurveGridNumber(const QString& text) {
  const auto v = ParseFloat(text.toStdString(), ",.");
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

QString CoefficientText(double value) {
  return QString::fromStdString(FormatExponent(value, 4, 0, UserDecimalSeparator()));
}

std::optional<long long> AskWholeNumber(const QString& caption, const QString& prompt,
                                        const QString& defaultText, long long lo, long long hi,
                                        const std::function<bool(long long)>& accept) {
  // Runs until an answer passes or the box is cancelled; each round offers defaultText again, not
  // the refused entry. The range is tested before accept, and it is what lets callers narrow the
  // result: 70000 is refused for a sub-set value of 0 to 65535 instead of wrapping to 4464.
  for (;;) {
    const std::optional<QString> answer = Prompts().InputQuery(caption, prompt, defaultText);
    if (!answer) return std::nullopt;
    const auto v = ParseInt(answer->toStdString());
    if (v && *v >= lo && *v <= hi && (!accept || accept(*v))) return *v;
    Prompts().ShowMessage(qzt(kRefused));
  }
}

// View has to exist before Build, which puts it into the layout. The tab owns the family but holds
// host_ as a reference, so the host must outlive it.
TCurveFamilyTab::TCurveFamilyTab(CurveFamilySpec spec, std::unique_ptr<CurveFamilyAccess> family,
                                 CurveTabHost& host, DiagramViewState& view, QWidget* parent)
    : QWidget(parent), spec_(std::move(spec)), family_(std::move(family)), host_(host) {
  View = new DiagramBox(this);
  View->setMinimumSize(120, 120);
  View->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  AttachNavigation(View, view, [this] { host_.PaintGraph(); });
  Build();
}

TCurveFamilyTab::~TCurveFamilyTab() = default;

void TCurveFamilyTab::Build() {
  const QString p = QString::fromLatin1(spec_.prefix);
  auto name = [&p](const char* rest) { return p + QLatin1String(rest); };

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  auto* left = new QWidget(this);
  left->setFixedWidth(400);
  auto* grid = new QGridLayout(left);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  row->addWidget(left);
  row->addWidget(View, 1);
  View->setObjectName(name("Paint"));

  // Column 0: lists, buttons and the grid.
  auto* col0 = new QVBoxLayout;
  grid->addLayout(col0, 0, 0);
  // A list with its add, remove and edit buttons in one row.
  using Click = void (TCurveFamilyTab::*)();
  // Takes the member pointers by reference and creates the widgets into them, so the same code
  // fills the set row and the sub-set row. In a family without sub-sets the second call is skipped
  // and SubBox and its buttons stay null, which is why later uses first test hasSubSets.
  auto listRow = [&](QComboBox*& box, QPushButton*& add, QPushButton*& remove, QPushButton*& edit,
                     const QString& boxName, const char* boxHint, const char* editHint, Click onAdd,
                     Click onRemove, Click onEdit, void (TCurveFamilyTab::*chosen)(int)) {
    auto* row = new QHBoxLayout;
    box = new QComboBox(left);
    box->setObjectName(boxName);
    BindTip(box, boxHint);
    const QString stem = boxName.endsWith(QLatin1String("TemperatureBox")) ? p : boxName;
    add = PictureButton("cmd_add", spec_.addHint, stem + "AddBtn", left);
    remove = PictureButton("cmd_delete", zt_noop("Aktuellen Datensatz löschen"), stem + "RemoveBtn", left);
    edit = PictureButton("cmd_edit", editHint, stem + "EditBtn", left);
    row->addWidget(box, 1);
    row->addWidget(add);
    row->addWidget(remove);
    row->addWidget(edit);
    col0->addLayout(row);
    connect(add, &QPushButton::clicked, this, Command([this, onAdd] { (this->*onAdd)(); }));
    connect(remove, &QPushButton::clicked, this, Command([this, onRemove] { (this->*onRemove)(); }));
    connect(edit, &QPushButton::clicked, this, Command([this, onEdit] { (this->*onEdit)(); }));
    connect(box, &QComboBox::currentIndexChanged, this,
            [this, chosen](int i) { RunCommand([=, this] { (this->*chosen)(i); }); });
  };
  listRow(TemperatureBox, AddBtn, RemoveBtn, EditBtn, name("TemperatureBox"), zt_noop("Temperatur"),
          zt_noop("Aktuelle Temperatur ändern"), &TCurveFamilyTab::AddSetClick, &TCurveFamilyTab::RemoveSetClick,
          &TCurveFamilyTab::EditSetClick, &TCurveFamilyTab::SetChosen);
  if (spec_.hasSubSets)
    listRow(SubBox, AddSubBtn, RemoveSubBtn, EditSubBtn,
            spec_.subUnit[0] == 'V' ? name("VoltageBox") : name("CurrentBox"), spec_.subBoxHint, spec_.subEditHint,
            &TCurveFamilyTab::AddSubClick, &TCurveFamilyTab::RemoveSubClick, &TCurveFamilyTab::EditSubClick,
            &TCurveFamilyTab::SubChosen);

  ImportBtn = new QPushButton(left);
  ImportBtn->setObjectName(name("ImportBtn"));
  ImportBtn->setAutoDefault(false);
  BindText(ImportBtn, "Import aus Verlustkurve...");
  BindTip(ImportBtn, spec_.importHint);
  ScaleBtn = new QPushButton(left);
  ScaleBtn->setObjectName(name("ScaleValuesByTemperatureBtn"));
  ScaleBtn->setAutoDefault(false);
  BindText(ScaleBtn, spec_.scaleCaption);
  BindTip(ScaleBtn, spec_.scaleHint);
  col0->addWidget(ImportBtn);
  col0->addWidget(ScaleBtn);
  connect(ImportBtn, &QPushButton::clicked, this, &TCurveFamilyTab::ImportRequested);
  connect(ScaleBtn, &QPushButton::clicked, this, &TCurveFamilyTab::ScaleRequested);

  Grid = new QTableWidget(1, 2, left);
  Grid->setObjectName(name("Grid"));
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
  Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Grid->horizontalHeader()->setHighlightSections(false);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  col0->addWidget(Grid, 1);
  connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) { RunCommand([=, this] { CellChanged(it); }); });
  connect(qApp, &QApplication::focusChanged, this, &TCurveFamilyTab::FocusChanged);

  // Column 1: coefficients, count, the set's own values.
  auto* col1 = new QVBoxLayout;
  grid->addLayout(col1, 0, 1);
  grid->setColumnStretch(0, 4);
  grid->setColumnStretch(1, 5);
  auto* coeffs = new QFormLayout;
  coeffs->setContentsMargins(0, 0, 0, 0);
  auto* clicks = new LabelClicks(this, [this] { emit CoefficientClicked(); });
  const char* const coeffNames[3] = {zt_noop("Koeff. α:"), zt_noop("Koeff. β:"), zt_noop("Koeff. γ:")};
  for (int k = 0; k < 3; ++k) {
    auto* caption = new QLabel(left);
    BindText(caption, coeffNames[k]);
    CoeffLabels[k] = new QLabel(QStringLiteral("0,0E+0"), left);
    CoeffLabels[k]->setObjectName(name("Coeff") + QString::number(k + 1) + "lbl");
    CoeffLabels[k]->setCursor(Qt::PointingHandCursor);
    CoeffLabels[k]->setTextInteractionFlags(Qt::NoTextInteraction);
    BindTip(CoeffLabels[k], "Hier klicken, um Koeffizienten in die Zwischenablage zu kopieren");
    CoeffLabels[k]->installEventFilter(clicks);
    coeffs->addRow(caption, CoeffLabels[k]);
  }
  CountEdit = new QSpinBox(left);
  CountEdit->setObjectName(name("NrOfCoefficientsEdit"));
  CountEdit->setRange(4, 65535);
  CountEdit->setValue(6);
  // Without tracking, valueChanged comes once, when the entry is finished. Otherwise typing 100
  // over 50 would pass through 10, and CountChanged would cut the curve to 10 points before
  // growing it again with zeros.
  CountEdit->setKeyboardTracking(false);
  BindTip(CountEdit, "Anzahl der einstellbaren Koeffizienten");
  auto* countLabel = new QLabel(left);
  BindText(countLabel, "Stützpunkte:");
  coeffs->addRow(countLabel, CountEdit);
  connect(CountEdit, &QSpinBox::valueChanged, this, [this](int v) { RunCommand([=, this] { CountChanged(v); }); });
  col1->addLayout(coeffs);

  panel_ = new QVBoxLayout;
  col1->addLayout(panel_);
  if (!spec_.fields.empty()) {
    auto* head = new QLabel(left);
    BindText(head, "Datensatzeigenschaften:");
    col1->addWidget(head);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    for (size_t k = 0; k < spec_.fields.size(); ++k) {
      const CurveSetField& f = spec_.fields[k];
      auto* edit = new QDoubleSpinBox(left);
      edit->setObjectName(QString::fromLatin1(f.name));
      // Decimals come before the range because setRange rounds the bounds to the decimals in
      // force: a minimum of 0.001 would become 0 under the default of two.
      edit->setDecimals(f.decimals);
      edit->setSingleStep(f.step);
      edit->setRange(f.minimum, f.maximum);
      edit->setKeyboardTracking(false);
      edit->setSuffix(QStringLiteral(" ") + QString::fromUtf8(f.unit));
      BindTip(edit, f.hint);
      auto* label = new QLabel(left);
      BindText(label, f.label);
      form->addRow(label, edit);
      // FieldEdits keeps the order of spec_.fields, so k serves as the index for Field and
      // SetField as well as for the edit.
      FieldEdits.push_back(edit);
      const int index = static_cast<int>(k);
      connect(edit, &QDoubleSpinBox::valueChanged, this,
              [this, index](double v) { RunCommand([=, this] { FieldChanged(index, v); }); });
    }
    col1->addLayout(form);
  }
  col1->addStretch(1);
}

void TCurveFamilyTab::AddPanelWidget(QWidget* w) { panel_->addWidget(w); }

void TCurveFamilyTab::Retranslate() { RetranslateBound(this); }

// Walks the family's curves once to collect ranges in shown units, then scales y and z to the
// length of x. An empty family yields 0 to 1 on each axis.
Frame3DSpec TCurveFamilyTab::ViewFrame(double xEnd) {
  Frame3DSpec f;
  f.xCaption = qzt(spec_.xAxis);
  f.yCaption = qzt(spec_.yAxis);
  f.zCaption = *spec_.zAxis ? qzt(spec_.zAxis) : spec_.yHeading();
  const double fx = spec_.xFactor(), fy = spec_.yFactor();
  bool any = false, anyY = false;
  double x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
  auto extendY = [&](double v) {
    y0 = anyY ? std::min(y0, v) : v;
    y1 = anyY ? std::max(y1, v) : v;
    anyY = true;
  };
  CurveFamilyAccess& fam = *family_;
  for (int set = 0; set < fam.SetCount(); ++set) {
    if (!spec_.hasSubSets) extendY(fam.Temperature(set));
    for (int sub = 0; sub < fam.SubSetCount(set); ++sub) {
      if (spec_.hasSubSets) extendY(fam.SubSetValue(set, sub));
      const auto& x = fam.X(set, sub);
      const auto& y = fam.Y(set, sub);
      for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        x1 = std::max(x1, x[i] * fx);
        // Both z0 and z1 start from zero, so the z axis always includes it: values from 2 to 9
        // give 0 to 9, values from -3 to 9 give -3 to 9.
        z0 = any ? std::min(z0, y[i] * fy) : std::min(0.0, y[i] * fy);
        z1 = std::max(z1, y[i] * fy);
        any = true;
      }
    }
  }
  f.xMin = 0;
  f.xMax = x1 > 0 ? x1 * xEnd : 1;
  f.yMin = y0;
  // A single temperature gives y1 == y0; widening the range by 1 keeps the division for yFactor
  // away from zero.
  f.yMax = y1 > y0 ? y1 : y0 + 1;
  f.zMin = z0;
  f.zMax = z1 > z0 ? z1 : z0 + 1;
  // Axes of comparable length whatever the units.
  const double xSpan = f.xMax - f.xMin;
  // With x from 0 to 200, y from 25 to 150 and z from 0 to 50, yFactor is 200 / 125 = 1.6 and
  // zFactor is 0.7 * 200 / 50 = 2.8: y is drawn as long as x, and z at 70 percent of it.
  f.yFactor = xSpan / (f.yMax - f.yMin);
  f.zFactor = 0.7 * xSpan / (f.zMax - f.zMin);
  return f;
}

bool TCurveFamilyTab::ValidSet() const { return setIndex_ >= 0 && setIndex_ < family_->SetCount(); }

bool TCurveFamilyTab::ValidCurve() const {
  if (!ValidSet()) return false;
  if (!spec_.hasSubSets) return true;
  return subIndex_ >= 0 && subIndex_ < family_->SubSetCount(setIndex_);
}

QString TCurveFamilyTab::SetText(int set) const {
  return QString::number(family_->Temperature(set)) + QStringLiteral("°C");
}

QString TCurveFamilyTab::SubText(int set, int sub) const {
  return QString::number(family_->SubSetValue(set, sub)) + QString::fromLatin1(spec_.subUnit);
}

void TCurveFamilyTab::Refresh() {
  const int n = family_->SetCount();
  // After the last of three sets is removed, setIndex_ 2 meets n = 2. Rule B falls back to 0 at
  // once. Rule A replaces only -1 and leaves 2 standing, so nothing is shown as selected until
  // SelectDefault picks index 1 and returns true to ask for another refresh.
  if (spec_.ruleB) {
    if (setIndex_ < 0 || setIndex_ >= n) setIndex_ = n > 0 ? 0 : -1;
  } else if (setIndex_ == -1 && n > 0) {
    setIndex_ = 0;
  }
  {
    // An empty combo box selects its first entry by itself when filled; with signals blocked this
    // can't reach SetChosen and overwrite setIndex_.
    QSignalBlocker block(TemperatureBox);
    TemperatureBox->clear();
    for (int i = 0; i < n; ++i) TemperatureBox->addItem(SetText(i));
    TemperatureBox->setCurrentIndex(ValidSet() ? setIndex_ : -1);
  }
  if (spec_.hasSubSets && ValidSet()) {
    const int m = family_->SubSetCount(setIndex_);
    // The sub-set index falls back to the first entry under both rules, so a choice of index 2
    // doesn't survive a change to a set with two sub-sets.
    if (subIndex_ < 0 || subIndex_ >= m) subIndex_ = m > 0 ? 0 : -1;
    QSignalBlocker block(SubBox);
    SubBox->clear();
    for (int j = 0; j < m; ++j) SubBox->addItem(SubText(setIndex_, j));
    SubBox->setCurrentIndex(subIndex_);
  }

  // Holds to the end of the method. Each setText below could otherwise come back through
  // itemChanged and be stored like typed input, replacing full values by their 5-decimal text.
  QSignalBlocker blockGrid(Grid);
  Grid->setHorizontalHeaderLabels({qzt(spec_.xHeading), spec_.yHeading()});
  if (ValidCurve()) {
    const int set = setIndex_, sub = SubIndex();
    const auto& x = family_->X(set, sub);
    const auto& y = family_->Y(set, sub);
    const int count = static_cast<int>(std::min(x.size(), y.size()));
    {
      QSignalBlocker block(CountEdit);
      // A curve may hold fewer than 4 points, and the spin box would raise its count to 4;
      // lowering the minimum lets it show 3 as 3. Curves of 4 or more get the usual minimum back.
      CountEdit->setMinimum(std::min(4, count));
      CountEdit->setValue(count);
    }
    Grid->setRowCount(count);
    const double fx = spec_.xFactor(), fy = spec_.yFactor();
    for (int i = 0; i < count; ++i) {
      const double values[2] = {x[i] * fx, y[i] * fy};
      for (int c = 0; c < 2; ++c) {
        QTableWidgetItem* it = Grid->item(i, c);
        if (!it) Grid->setItem(i, c, it = new QTableWidgetItem);
        it->setText(CurveGridText(values[c]));
      }
    }
    const TCoefficients co = family_->Coefficients(set, sub);
    CoeffLabels[0]->setText(CoefficientText(co.Alpha));
    CoeffLabels[1]->setText(CoefficientText(co.Beta));
    CoeffLabels[2]->setText(CoefficientText(co.Gamma));
  } else if (!ValidSet() || spec_.hasSubSets) {
    Grid->setRowCount(1);
    for (int c = 0; c < 2; ++c) {
      QTableWidgetItem* it = Grid->item(0, c);
      if (!it) Grid->setItem(0, c, it = new QTableWidgetItem);
      it->setText(QString());
    }
  }
  if (ValidSet()) {
    // setValue rounds to the edit's decimals and clamps to its range; the blocker keeps that
    // altered number from reaching the family through FieldChanged.
    for (size_t k = 0; k < FieldEdits.size(); ++k) {
      QSignalBlocker block(FieldEdits[k]);
      FieldEdits[k]->setValue(family_->Field(setIndex_, static_cast<int>(k)));
    }
  }
}

bool TCurveFamilyTab::SelectDefault() {
  const int n = family_->SetCount();
  if (!ValidSet() && n > 0) {
    setIndex_ = n - 1;
    return true;
  }
  return false;
}

void TCurveFamilyTab::UpdateStates() {
  const bool set = ValidSet();
  const bool curve = ValidCurve();
  // Adding stays possible with no set at all, so an empty family can get its first one. A new
  // sub-set needs a set to go into, while removing and editing need a selected curve.
  AddBtn->setEnabled(true);
  RemoveBtn->setEnabled(set);
  TemperatureBox->setEnabled(set);
  EditBtn->setEnabled(set);
  if (spec_.hasSubSets) {
    AddSubBtn->setEnabled(set);
    RemoveSubBtn->setEnabled(curve);
    EditSubBtn->setEnabled(curve);
    SubBox->setEnabled(curve);
  }
  ImportBtn->setEnabled(curve);
  ScaleBtn->setEnabled(curve);
  Grid->setEnabled(curve);
  CountEdit->setEnabled(curve);
  for (QDoubleSpinBox* e : FieldEdits) e->setEnabled(curve);
}

void TCurveFamilyTab::RefreshAll() {
  host_.RefreshGUI();
  host_.UpdateControlStates();
}

void TCurveFamilyTab::AddSetClick() {
  CurveFamilyAccess& f = *family_;
  // Asks everything before touching the family: cancelling either question leaves it unchanged.
  // The callback turns away temperatures that exist already, which makes the new one unique and
  // lets the search after sorting find it.
  auto temperature = AskWholeNumber(
      qzt("Temperatur"), qzt("Bitte geben Sie eine Temperatur für diese Verlustdaten an..."), QStringLiteral("150"),
      std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), [&f](long long t) {
        if (t == kPlaceholderTemperature) return false;
        for (int i = 0; i < f.SetCount(); ++i)
          if (f.Temperature(i) == t) return false;
        return true;
      });
  if (!temperature) return;
  long long sub = 0;
  if (spec_.hasSubSets) {
    auto value = AskWholeNumber(qzt(spec_.subCaption), qzt(spec_.subAddPrompt),
                                QString::fromLatin1(spec_.subDefault), 0, 65535);
    if (!value) return;
    sub = *value;
  }
  f.AppendSet(static_cast<int32_t>(*temperature), static_cast<uint16_t>(sub));
  host_.SortCurves();
  RefreshAll();
  // SortCurves may have moved the appended set, so its index is looked up: 125 added behind 25 and
  // 150 starts at index 2 and would be at 1 in ascending order. The second RefreshAll then shows
  // this selection.
  for (int i = 0; i < f.SetCount(); ++i)
    if (f.Temperature(i) == *temperature) setIndex_ = i;
  subIndex_ = 0;
  RefreshAll();
}

void TCurveFamilyTab::EditSetClick() {
  if (ValidSet()) {
    auto t = AskWholeNumber(qzt("Temperatur"),
                            qzt("Bitte geben Sie eine neue Temperatur für die aktuellen Verlustdaten an..."),
                            QString::number(family_->Temperature(setIndex_)), std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(), [this](long long t) {
                              if (t == kPlaceholderTemperature) return false;
                              // The set itself is left out of the comparison, so confirming the
                              // offered temperature unchanged is accepted. With uniqueOnEdit off
                              // only the placeholder is refused.
                              if (spec_.uniqueOnEdit)
                                for (int i = 0; i < family_->SetCount(); ++i)
                                  if (i != setIndex_ && family_->Temperature(i) == t) return false;
                              return true;
                            });
    if (!t) return;
    family_->SetTemperature(setIndex_, static_cast<int32_t>(*t));
  }
  RefreshAll();
}

void TCurveFamilyTab::RemoveSetClick() {
  // setIndex_ is left alone and now names the following set, or lies past the end if the last was
  // removed; Refresh and SelectDefault settle that case.
  if (ValidSet()) family_->RemoveSet(setIndex_);
  RefreshAll();
}

void TCurveFamilyTab::AddSubClick() {
  if (!ValidSet()) return;
  CurveFamilyAccess& f = *family_;
  const int set = setIndex_;
  auto value = AskWholeNumber(qzt(spec_.subCaption), qzt(spec_.subAddPrompt), QString::fromLatin1(spec_.subDefault),
                              0, 65535, [&f, set](long long v) {
                                // The new sub-set holds 0 until its value is stored.
                                if (v == 0) return false;
                                for (int j = 0; j < f.SubSetCount(set); ++j)
                                  if (f.SubSetValue(set, j) == v) return false;
                                return true;
                              });
  if (!value) return;
  // Taken before the append and the sort, since the old index may name another set afterwards.
  const int32_t temperature = f.Temperature(set);
  f.AppendSubSet(set, static_cast<uint16_t>(*value));
  host_.SortCurves();
  RefreshAll();
  // The sort may have moved the set: find it again by its temperature.
  if (!(ValidSet() && f.Temperature(setIndex_) == temperature))
    for (int i = 0; i < f.SetCount(); ++i)
      if (f.Temperature(i) == temperature) setIndex_ = i;
  if (ValidSet())
    for (int j = 0; j < f.SubSetCount(setIndex_); ++j)
      if (f.SubSetValue(setIndex_, j) == *value) subIndex_ = j;
  RefreshAll();
}

void TCurveFamilyTab::EditSubClick() {
  if (ValidCurve()) {
    auto v = AskWholeNumber(qzt(spec_.subCaption), qzt(spec_.subEditPrompt),
                            QString::number(family_->SubSetValue(setIndex_, subIndex_)), 0, 65535,
                            [this](long long v) {
                              // Zero is not refused outright here, as it is in AddSubClick, and
                              // the sub-set's own value doesn't count as a duplicate.
                              if (spec_.uniqueOnEdit)
                                for (int j = 0; j < family_->SubSetCount(setIndex_); ++j)
                                  if (j != subIndex_ && family_->SubSetValue(setIndex_, j) == v) return false;
                              return true;
                            });
    if (!v) return;
    family_->SetSubSetValue(setIndex_, subIndex_, static_cast<uint16_t>(*v));
  }
  RefreshAll();
}

void TCurveFamilyTab::RemoveSubClick() {
  // The last sub-set can't be removed this way, so the set keeps at least one curve. Refresh
  // corrects subIndex_ when the entry at the end was removed.
  if (ValidCurve() && family_->SubSetCount(setIndex_) > 1) family_->RemoveSubSet(setIndex_, subIndex_);
  RefreshAll();
}

void TCurveFamilyTab::SetChosen(int index) {
  // An emptied list reports index -1, which must not wipe the selection. subIndex_ isn't reset
  // here; Refresh corrects it if the new set has too few sub-sets.
  if (host_.Updating() || index < 0) return;
  setIndex_ = index;
  RefreshAll();
}

void TCurveFamilyTab::SubChosen(int index) {
  if (host_.Updating() || index < 0) return;
  subIndex_ = index;
  RefreshAll();
}

// Converts shown units back to stored ones and writes into the family's vector through a
// reference. With a factor of 1000, a typed 2,5 is stored as 0.0025. Neither refit nor refresh
// happens here; GridExit asks for both when focus leaves the grid, so several cells can be filled
// in one go.
void TCurveFamilyTab::CellChanged(QTableWidgetItem* item) {
  if (host_.Updating() || !ValidCurve()) return;
  const int row = item->row(), column = item->column();
  auto& values = column == 0 ? family_->X(setIndex_, SubIndex()) : family_->Y(setIndex_, SubIndex());
  if (row < 0 || row >= static_cast<int>(values.size())) return;
  const double factor = column == 0 ? spec_.xFactor() : spec_.yFactor();
  const QString text = item->text();
  const auto shown = text.trimmed().isEmpty() ? std::nullopt : ReadCurveGridNumber(text);
  // Puts the stored value back with the grid's signals blocked, or setText would call CellChanged
  // again. Blank text is undone silently; other text that is no number also gets a message, shown
  // once the cell is restored.
  auto restore = [&] {
    QSignalBlocker block(Grid);
    item->setText(CurveGridText(values[row] * factor));
  };
  if (text.trimmed().isEmpty()) {
    restore();
    return;
  }
  if (!shown) {
    restore();
    const QString heading = column == 0 ? qzt(spec_.xHeading) : spec_.yHeading();
    Prompts().ErrorBox(qzt("\"%1\" ist keine Zahl (Zeile %2, Spalte \"%3\"); der Wert bleibt unverändert.")
                           .arg(text)
                           .arg(row + 1)
                           .arg(heading));
    return;
  }
  // A factor below 1 undoes a division (A/s shown as A/µs): multiplying by
  // its whole inverse stores exactly the typed value × 1 000 000.
  values[row] = factor < 1 ? *shown * std::nearbyint(1 / factor) : *shown / factor;
}

void TCurveFamilyTab::GridExit() {
  host_.RecalcAndRefresh();
  host_.PaintGraph();
}

void TCurveFamilyTab::FocusChanged(QWidget* old, QWidget* now) {
  auto inside = [this](QWidget* w) {
    for (; w; w = w->parentWidget())
      if (w == Grid) return true;
    return false;
  };
  // A cell editor is a descendant of the grid and so counts as inside. Focus must go to another
  // widget of the same window: a dialog has a window of its own, and now is null when the
  // application loses focus, so neither triggers GridExit.
  if (inside(old) && now && !inside(now) && now->window() == window())
    RunCommand([this] { GridExit(); });
}

void TCurveFamilyTab::CountChanged(int value) {
  if (host_.Updating() || !ValidCurve()) return;
  auto& x = family_->X(setIndex_, SubIndex());
  auto& y = family_->Y(setIndex_, SubIndex());
  // Resizes both vectors together so that they stay equally long. Going from 6 to 8 appends two
  // points at (0, 0); going back to 6 drops the last two with their values.
  x.resize(static_cast<size_t>(value), 0.0);
  y.resize(static_cast<size_t>(value), 0.0);
  RefreshAll();
}

void TCurveFamilyTab::FieldChanged(int k, double value) {
  // Needs only a set, since the value belongs to the set and not to a curve. It is stored as
  // shown, without a factor, and no refresh is requested.
  if (host_.Updating() || !ValidSet()) return;
  family_->SetField(setIndex_, k, value);
}
