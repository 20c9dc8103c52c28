/*
 * Calculates inductor and capacitor values from input fields and shows them as text. The functions
 * in calc are pure and return nullopt when no finite result exists; ResultText turns that into a
 * number with unit or a fixed error text. The constructor builds the groups, then names the
 * widgets, connects the inputs and calculates once, in that order, because the later steps need
 * the member pointers filled. The buttons only set input fields from the selected preset, and the
 * results follow through the valueChanged connections.
 */
#include "app/toolscalculators.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>
#include <utility>

#include "app/floatedit.h"
#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/calcerror.h"
#include "platform/format.h"
#include "platform/gui/command.h"
#include "platform/gui/qtext.h"

namespace calc {

namespace {

std::optional<double> Quotient(double numerator, double denominator) {
  // Infinite operands are refused up front because a finite number divided by infinity would give
  // a plausible 0. The quotient is tested again below since a tiny denominator can still overflow
  // it.
  if (denominator == 0 || !std::isfinite(numerator) || !std::isfinite(denominator)) return std::nullopt;
  const double q = numerator / denominator;
  if (!std::isfinite(q)) return std::nullopt;
  return q;
}

}  // namespace

std::optional<double> ACInductor(double Uzkmax, double Level, double fsw, double rac, double Irms) {
  // The ripple rac is a percentage of Irms, hence the division by 100. With the initial inputs 400
  // V, level 2, 3000 Hz, 20 % and 15 A the denominator is about 101823 and the result about 3.93
  // mH. Level 1 makes the denominator zero and yields nullopt.
  return Quotient(Uzkmax, std::numbers::sqrt2 * (Level - 1) * 8 * fsw * rac / 100 * Irms);
}

std::optional<double> DCInductor(double Uin, double Uout, double fsw, double rdc, double Imean) {
  // Shared by both directions: switching frequency times the ripple current, with rdc in percent
  // of Imean. 3000 Hz, 40 % and 15 A give 18000.
  const double den = fsw * rdc / 100 * Imean;
  // In both branches the smaller voltage is multiplied by one minus the ratio of smaller to
  // larger. For 400 V in and 800 V out that is 400 * (1 - 0.5) = 200, and 200 / 18000 gives about
  // 11.1 mH. Swapping the two voltages gives the same value.
  if (Uin < Uout) {
    const auto ratio = Quotient(Uin, Uout);
    if (!ratio) return std::nullopt;
    return Quotient(Uin * (1 - *ratio), den);
  }
  if (Uin > Uout) {
    const auto ratio = Quotient(Uout, Uin);
    if (!ratio) return std::nullopt;
    return Quotient(Uout * (1 - *ratio), den);
  }
  // Reached for equal voltages, and also for NaN, which compares false in both tests above.
  return std::nullopt;
}

std::optional<double> TwoLevelCapacitor(double Izkmax, double Uripple, double fsw) {
  // The initial inputs 15 A, 15 V and 3000 Hz give 15 / (15 * 2 * pi * 3000), about 53 µF.
  return Quotient(Izkmax, Uripple * 2 * std::numbers::pi * fsw);
}

std::optional<double> ThreeLevelCapacitor(double Iphrms, double Uripple, double f3rd) {
  const double pi3 = std::numbers::pi * std::numbers::pi * std::numbers::pi;
  // With 642 A, 45 V and 150 Hz the numerator is about 7263 and the denominator about 627900, so
  // the result is about 11.6 mF.
  return Quotient(8 * std::numbers::sqrt2 * Iphrms, 3 * pi3 * f3rd * Uripple);
}

}  // namespace calc

namespace {

constexpr const char* kDivZero = "DIV/0 or NaN";  // shown untranslated

QString ResultText(const std::optional<double>& v, const char* unit) {
  if (!v) return QString::fromLatin1(kDivZero);
  // The unit is appended without a space, so it directly follows whatever the engineering format
  // ends with.
  return QString::fromStdString(FormatEngineering(3, false, *v, UserDecimalSeparator())) + QLatin1String(unit);
}

// Returns the preset selected in the host's box, or nullptr when the index does not fit the list.
// The pointer leads into the engine's own list, so use it at once and don't keep it across changes
// to that list.
const TCircuitData* CurrentPreset() {
  const int i = Host().PresetBoxItemIndex();
  const auto& list = Engine().CircuitData;
  if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(i)];
}

// Describes one input line of a group; edit is the address of the member pointer that receives the
// created field.
struct Row {
  const char* label;
  double minimum;
  double value;
  TFloatEdit** edit;
};

QLineEdit* MakeResult(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  // Focus by click only keeps the result out of the tab order, while its text can still be
  // selected and copied.
  e->setFocusPolicy(Qt::ClickFocus);
  QPalette p = e->palette();
  // The field takes the window's background colour so that it looks like a display and not like an
  // input.
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  e->setPalette(p);
  return e;
}

}  // namespace

TToolsCalculators::TToolsCalculators(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ToolsCalculators"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("ToolsPageControl"));
  v->addWidget(PageControl);

  // A group: its inputs in rows, the result below; `suffix` after the result.
  auto group = [this](QWidget* page, const char* caption, std::initializer_list<Row> rows, const char* resultLabel,
                      QLineEdit** result, const char* suffix) {
    auto* box = new QGroupBox(page);
    BindText(box, caption);
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(2);
    int r = 0;
    for (const Row& row : rows) {
      auto* l = new QLabel(box);
      BindText(l, row.label);
      auto* e = new TFloatEdit(row.minimum, 1e9, 4, box);
      // Makes valueChanged fire while the user is still typing, so the result does not wait for
      // Enter or a change of focus.
      e->setKeyboardTracking(true);
      // Runs before any connection exists; otherwise a recalculation would read fields of this
      // group that have not been created yet.
      e->setValue(row.value);
      *row.edit = e;
      g->addWidget(l, r, 0);
      g->addWidget(e, r, 1, 1, 2);
      ++r;
    }
    auto* l = new QLabel(box);
    BindText(l, resultLabel);
    *result = MakeResult(box);
    g->addWidget(l, r, 0);
    // Without a suffix the result spans columns 1 and 2 like the inputs above it; with one it
    // leaves column 2 free for the suffix label.
    g->addWidget(*result, r, 1, 1, suffix ? 1 : 2);
    if (suffix) g->addWidget(new QLabel(QString::fromLatin1(suffix), box), r, 2);
    g->setColumnStretch(1, 1);
    return box;
  };

  auto* inductors = new QWidget(PageControl);
  auto* vi = new QVBoxLayout(inductors);
  // The minimum of 2 for the level keeps Level - 1 in the formula above zero.
  vi->addWidget(group(inductors, zt_noop("Berechnung AC-Drossel"),
                      {{zt_noop("Uzkmax [V]:"), 0, 400, &calc_ind1_uzkedit},
                       {zt_noop("Level:"), 2, 2, &calc_ind1_leveledit},
                       {zt_noop("fsw [Hz]:"), 0, 3000, &calc_ind1_fswedit},
                       {zt_noop("rac [%]:"), 0, 20, &calc_ind1_racedit},
                       {zt_noop("Irms [A]:"), 0, 15, &calc_ind1_irmsedit}},
                      zt_noop("Berechnete Drosselinduktivität:"), &calc_ind1_resultedit, nullptr));
  vi->addWidget(group(inductors, zt_noop("Berechnung DC-Drossel"),
                      {{zt_noop("Uin [V]:"), 0, 400, &calc_ind2_uinedit},
                       {zt_noop("Uout [V]:"), 0, 800, &calc_ind2_uoutedit},
                       {zt_noop("fsw [Hz]:"), 0, 3000, &calc_ind2_fswedit},
                       {zt_noop("rdc [%]:"), 0, 40, &calc_ind2_rdcedit},
                       {zt_noop("Imean [A]:"), 0, 15, &calc_ind2_imeanedit}},
                      zt_noop("Berechnete Drosselinduktivität:"), &calc_ind2_resultedit, nullptr));
  Button1 = new QPushButton(inductors);
  Button1->setObjectName(QStringLiteral("Button1"));
  BindText(Button1, "Werte aus aktueller Schaltung eintragen");
  vi->addWidget(Button1);
  vi->addStretch(1);

  auto* capacitors = new QWidget(PageControl);
  auto* vc = new QVBoxLayout(capacitors);
  vc->addWidget(group(capacitors, zt_noop("Kondensatorberechnung für 2-Level B6"),
                      {{zt_noop("Izkmax [A]:"), 0, 15, &calc_cap1_izkedit},
                       {zt_noop("Uripple [V]:"), 2, 15, &calc_cap1_urippleedit},
                       {zt_noop("fsw [Hz]:"), 0, 3000, &calc_cap1_fswedit}},
                      zt_noop("Berechneter Kondensatorwert:"), &calc_cap1_resultedit, nullptr));
  vc->addWidget(group(capacitors, zt_noop("Kondensatorberechnung für 3-Level NPC"),
                      {{zt_noop("Iphrms [A]:"), 0, 642, &calc_cap2_iphrmsedit},
                       {zt_noop("Uripple [V]:"), 2, 45, &calc_cap2_urippleedit},
                       {zt_noop("f_3rd [Hz]:"), 0, 150, &calc_cap2_f3rdedit}},
                      zt_noop("Berechneter Kondensatorwert:"), &calc_cap2_resultedit, "x2"));
  Button2 = new QPushButton(capacitors);
  Button2->setObjectName(QStringLiteral("Button2"));
  BindText(Button2, "Werte aus aktueller Schaltung eintragen");
  vc->addWidget(Button2);
  vc->addStretch(1);

  // The tabs start without a title; BindTab supplies it by index, so the indices below must match
  // the order of these two calls.
  PageControl->addTab(inductors, QString());
  PageControl->addTab(capacitors, QString());
  BindTab(PageControl, 0, "Induktivitäten");
  BindTab(PageControl, 1, "Kapazitäten");

  // The array copies the pointers, so it has to stand after the group calls that fill them.
  const std::pair<QWidget*, const char*> named[] = {
      {calc_ind1_uzkedit, "calc_ind1_uzkedit"},
      {calc_ind1_leveledit, "calc_ind1_leveledit"},
      {calc_ind1_fswedit, "calc_ind1_fswedit"},
      {calc_ind1_racedit, "calc_ind1_racedit"},
      {calc_ind1_irmsedit, "calc_ind1_irmsedit"},
      {calc_ind1_resultedit, "calc_ind1_resultedit"},
      {calc_ind2_uinedit, "calc_ind2_uinedit"},
      {calc_ind2_uoutedit, "calc_ind2_uoutedit"},
      {calc_ind2_fswedit, "calc_ind2_fswedit"},
      {calc_ind2_rdcedit, "calc_ind2_rdcedit"},
      {calc_ind2_imeanedit, "calc_ind2_imeanedit"},
      {calc_ind2_resultedit, "calc_ind2_resultedit"},
      {calc_cap1_izkedit, "calc_cap1_izkedit"},
      {calc_cap1_urippleedit, "calc_cap1_urippleedit"},
      {calc_cap1_fswedit, "calc_cap1_fswedit"},
      {calc_cap1_resultedit, "calc_cap1_resultedit"},
      {calc_cap2_iphrmsedit, "calc_cap2_iphrmsedit"},
      {calc_cap2_urippleedit, "calc_cap2_urippleedit"},
      {calc_cap2_f3rdedit, "calc_cap2_f3rdedit"},
      {calc_cap2_resultedit, "calc_cap2_resultedit"},
  };
  for (const auto& [w, n] : named) w->setObjectName(QLatin1String(n));

  // A change to one input recalculates the result of its own group only; the loops below do the
  // same for the other three.
  for (TFloatEdit* e : {calc_ind1_uzkedit, calc_ind1_leveledit, calc_ind1_fswedit, calc_ind1_racedit, calc_ind1_irmsedit})
    connect(e, &QDoubleSpinBox::valueChanged, this, [this] { calc_ind1_uzkeditChange(); });
  for (TFloatEdit* e : {calc_ind2_uinedit, calc_ind2_uoutedit, calc_ind2_fswedit, calc_ind2_rdcedit, calc_ind2_imeanedit})
    connect(e, &QDoubleSpinBox::valueChanged, this, [this] { calc_ind2_uineditChange(); });
  for (TFloatEdit* e : {calc_cap1_izkedit, calc_cap1_urippleedit, calc_cap1_fswedit})
    connect(e, &QDoubleSpinBox::valueChanged, this, [this] { calc_cap1_izkeditChange(); });
  for (TFloatEdit* e : {calc_cap2_iphrmsedit, calc_cap2_urippleedit, calc_cap2_f3rdedit})
    connect(e, &QDoubleSpinBox::valueChanged, this, [this] { calc_cap2_iphrmseditChange(); });
  connect(Button1, &QPushButton::clicked, this, Command([this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, Command([this] { Button2Click(); }));
  // The start values were set before the connections were made, so the first results have to be
  // calculated by hand.
  calc_ind1_uzkeditChange();
  calc_ind2_uineditChange();
  calc_cap1_izkeditChange();
  calc_cap2_iphrmseditChange();
}

void TToolsCalculators::Retranslate() {
  RetranslateBound(this);
  // Only this result can hold translated text, the note for equal voltages; the others show a
  // number or the untranslated error text.
  calc_ind2_uineditChange();
}

void TToolsCalculators::calc_ind1_uzkeditChange() {
  calc_ind1_resultedit->setText(ResultText(calc::ACInductor(calc_ind1_uzkedit->value(), calc_ind1_leveledit->value(),
                                                            calc_ind1_fswedit->value(), calc_ind1_racedit->value(),
                                                            calc_ind1_irmsedit->value()),
                                           "H"));
}

void TToolsCalculators::calc_ind2_uineditChange() {
  const double uin = calc_ind2_uinedit->value(), uout = calc_ind2_uoutedit->value();
  // Tested before the calculation because DCInductor returns nullopt for equal voltages, which
  // would otherwise appear as the division error.
  if (uin == uout) {
    calc_ind2_resultedit->setText(qzt("Uin = Uout"));
    return;
  }
  calc_ind2_resultedit->setText(ResultText(
      calc::DCInductor(uin, uout, calc_ind2_fswedit->value(), calc_ind2_rdcedit->value(), calc_ind2_imeanedit->value()),
      "H"));
}

void TToolsCalculators::calc_cap1_izkeditChange() {
  calc_cap1_resultedit->setText(ResultText(calc::TwoLevelCapacitor(calc_cap1_izkedit->value(),
                                                                   calc_cap1_urippleedit->value(),
                                                                   calc_cap1_fswedit->value()),
                                           "F"));
}

void TToolsCalculators::calc_cap2_iphrmseditChange() {
  calc_cap2_resultedit->setText(ResultText(calc::ThreeLevelCapacitor(calc_cap2_iphrmsedit->value(),
                                                                     calc_cap2_urippleedit->value(),
                                                                     calc_cap2_f3rdedit->value()),
                                           "F"));
}

// Copies the selected preset's values into both inductor groups; without a preset the fields stay
// as they are. The DC ripple rdc is not filled in, so the user's entry is kept.
void TToolsCalculators::Button1Click() {
  const TCircuitData* c = CurrentPreset();
  if (!c) return;
  calc_ind1_uzkedit->setValue(c->DCAC.Uinmax);
  calc_ind1_leveledit->setValue(c->General.NrOfVoltageLevels);
  calc_ind1_fswedit->setValue(c->DCAC.fsw_ac);
  calc_ind1_racedit->setValue(c->DCAC.rac);
  calc_ind1_irmsedit->setValue(c->DCAC.Iac_rms);
  // A preset without DC stages leaves the DC group untouched; with several stages, the last one is
  // taken.
  if (!c->DCDCs.empty()) {
    const TDCDC& s = c->DCDCs.back();
    calc_ind2_uinedit->setValue(c->DCAC.Uinmin);
    calc_ind2_uoutedit->setValue(s.Uout_v);
    calc_ind2_fswedit->setValue(s.fsw_dc_v);
    calc_ind2_imeanedit->setValue(s.Iin);
  }
}

// Fills the capacitor inputs. The DC-link current is power divided by voltage, from the last DC
// stage if there is one and otherwise from the AC side: 6000 W at 600 V gives 10 A. Both ripple
// voltages keep the user's entry.
void TToolsCalculators::Button2Click() {
  const TCircuitData* c = CurrentPreset();
  if (!c) return;
  double num, den;
  if (!c->DCDCs.empty()) {
    num = c->DCDCs.back().Pdc_v;
    den = c->DCDCs.back().Uout_v;
  } else {
    num = c->DCAC.Pac;
    den = c->DCAC.Uin;
  }
  // Thrown before the first setValue, so a zero voltage leaves every field unchanged.
  if (den == 0) throw CalcError(CalcError::Kind::DivisionByZero, zt("Division durch Null"));
  calc_cap1_izkedit->setValue(num / den);
  calc_cap1_fswedit->setValue(c->DCAC.fsw_ac);
  calc_cap2_iphrmsedit->setValue(c->DCAC.Iac_rms);
  // Three times the grid frequency: a 50 Hz grid gives 150 Hz, which is also the field's start
  // value.
  calc_cap2_f3rdedit->setValue(3 * Engine().CalcSettings.GridFrequency);
}
