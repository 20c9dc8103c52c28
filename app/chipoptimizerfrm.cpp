/*
 * Builds the dialog that collects the inputs of the chip-count optimisation and packs them into
 * one settings value. Small factory functions create the repeated labels and spin boxes, whose
 * ranges keep each single input within limits. Captions are bound once and renewed by
 * RetranslateBound, while the entries of the combo box are set separately by SetItemTexts. The
 * caller runs the dialog and, once it is accepted, calls Settings with the preset it wants
 * optimised.
 */
#include "app/chipoptimizerfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

Tchipoptimizerform* chipoptimizerform = nullptr;

namespace {

QLabel* Label(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

// All counts share the upper limit of 5000; only the minimum and the starting value differ. The
// range is set first, because a value outside it would be clamped.
QSpinBox* Count(QWidget* parent, int min, int value) {
  auto* e = new QSpinBox(parent);
  e->setRange(min, 5000);
  e->setValue(value);
  return e;
}

QDoubleSpinBox* Cosphi(QWidget* parent) {
  auto* e = new QDoubleSpinBox(parent);
  e->setRange(0, 1);
  e->setSingleStep(0.05);
  e->setDecimals(2);
  e->setValue(1);
  return e;
}

}  // namespace

Tchipoptimizerform::Tchipoptimizerform(QWidget* parent) : QDialog(parent, Qt::Window) {
  setObjectName(QStringLiteral("chipoptimizerform"));
  BindText(this, "Halbleitermodul-Chip-Optimizer");
  auto* v = new QVBoxLayout(this);
  auto* sub = Label(this, zt_noop("Automatische Optimierung der verwendeten parallelen Chips"));
  v->addWidget(sub);
  auto* form = new QFormLayout;
  AllowChipPartsCheckbox = new QCheckBox(this);
  BindText(AllowChipPartsCheckbox, "Bruchteile eines Halbleiter-Chips erlauben");
  BindTip(AllowChipPartsCheckbox, "Erlaubt einen rein theoretischen Vergleich unter Topologien");
  AllowChipPartsCheckbox->setChecked(true);
  form->addRow(AllowChipPartsCheckbox);
  ChipPartsFineEdit = new QDoubleSpinBox(this);
  ChipPartsFineEdit->setRange(0.001, 0.5);
  ChipPartsFineEdit->setSingleStep(0.001);
  // Needed for the 0.001 limits and steps: with the default of two decimals the spin box would
  // round them to 0.
  ChipPartsFineEdit->setDecimals(3);
  ChipPartsFineEdit->setValue(0.05);
  form->addRow(Label(this, zt_noop("Inkrement für Chip-Bruchteil:")), ChipPartsFineEdit);
  LinkDiodesAndSwitchesCheckbox = new QCheckBox(this);
  BindText(LinkDiodesAndSwitchesCheckbox, "Schalter und Dioden verknüpfen (S# <~> D#)");
  form->addRow(LinkDiodesAndSwitchesCheckbox);
  CalcAllCircuits = new QRadioButton(this);
  BindText(CalcAllCircuits, "Alle Schaltungspresets");
  CalcAllCircuits->setChecked(true);
  // Both radio buttons have the dialog as parent, which makes Qt treat them as mutually exclusive
  // without a button group.
  CalcCurrentCircuit = new QRadioButton(this);
  BindText(CalcCurrentCircuit, "Aktuelles Schaltungspreset");
  auto* which = new QVBoxLayout;
  which->addWidget(CalcAllCircuits);
  which->addWidget(CalcCurrentCircuit);
  form->addRow(Label(this, zt_noop("Optimierung durchführen für:")), which);
  PacVerteilungCombobox = new QComboBox(this);
  // Three empty entries as places for SetItemTexts, which only replaces texts by index; their
  // number has to match there. The last entry is preselected.
  PacVerteilungCombobox->addItems({QString(), QString(), QString()});
  PacVerteilungCombobox->setCurrentIndex(2);
  form->addRow(Label(this, zt_noop("Verteilung der Leistungspunkte auf Leistungsachse:")), PacVerteilungCombobox);
  MaxCosphiEdit = Cosphi(this);
  form->addRow(Label(this, zt_noop("Maximales cosφ:")), MaxCosphiEdit);
  MinCosphiEdit = Cosphi(this);
  form->addRow(Label(this, zt_noop("Minimales cosφ:")), MinCosphiEdit);
  cosphiStepCountEdit = Count(this, 1, 1);
  form->addRow(Label(this, zt_noop("Schrittanzahl für cosφ:")), cosphiStepCountEdit);
  UinStepCountEdit = Count(this, 2, 20);
  form->addRow(Label(this, zt_noop("Schrittanzahl für Uin:")), UinStepCountEdit);
  PacStepCountEdit = Count(this, 10, 20);
  form->addRow(Label(this, zt_noop("Schrittanzahl für Leistungsberechnung:")), PacStepCountEdit);
  MaxIterationStepsEdit = Count(this, 10, 100);
  form->addRow(Label(this, zt_noop("Maximale Iterationsschritte pro Halbleiter:")), MaxIterationStepsEdit);
  v->addLayout(form);
  AddOkCancelRow(this, v, zt_noop("Optimierung starten"));
  // Fills the combo box for the current language, as the bound texts do not cover its entries.
  SetItemTexts();
}

void Tchipoptimizerform::SetItemTexts() {
  // The order is part of the meaning, as Settings passes on the index and not the text. Replacing
  // the texts in place keeps the user's selection when the language changes.
  PacVerteilungCombobox->setItemText(0, qzt("Linear"));
  PacVerteilungCombobox->setItemText(1, qzt("Nichtlinear (Mittel)"));
  PacVerteilungCombobox->setItemText(2, qzt("Nichtlinear (Stark)"));
}

void Tchipoptimizerform::Retranslate() {
  RetranslateBound(this);
  SetItemTexts();
}

void Tchipoptimizerform::showEvent(QShowEvent* event) {
  // An index of -1 means no selection and would otherwise reach the optimiser as PacSpacing.
  if (PacVerteilungCombobox->currentIndex() < 0) PacVerteilungCombobox->setCurrentIndex(2);
  QDialog::showEvent(event);
}

// Copies the controls without further checks, since the spin boxes already hold each value in its
// range. The preset comes from the caller, because the dialog knows only the choice between all
// and current.
TChipOptimisationSettings Tchipoptimizerform::Settings(int PresetIndex) const {
  TChipOptimisationSettings s;
  s.PresetIndex = PresetIndex;
  s.CosphiMin = MinCosphiEdit->value();
  s.CosphiMax = MaxCosphiEdit->value();
  s.CosphiSteps = cosphiStepCountEdit->value();
  s.UinSteps = UinStepCountEdit->value();
  s.PacSteps = PacStepCountEdit->value();
  s.PacSpacing = PacVerteilungCombobox->currentIndex();
  s.AllowChipFractions = AllowChipPartsCheckbox->isChecked();
  s.LinkSwitchesAndDiodes = LinkDiodesAndSwitchesCheckbox->isChecked();
  s.MaxIterations = MaxIterationStepsEdit->value();
  s.FineStep = ChipPartsFineEdit->value();
  return s;
}
