/*
 * Supplies fixture paths, drives the preset list and compares presets field by field.
 * PresetsOfFile reads a file into a local content object, so a test can hold what was saved
 * against what the window has, with PresetDifferences naming the fields that deviate.
 */
#include "app/support/projects.h"

#include <QComboBox>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <type_traits>

#include "app/mainfrm.h"
#include "datafiles/projectfile.h"
#include "engine/circuitvalues.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"

QString TestData(const char* relative) { return QStringLiteral(ZEPHALON_TEST_DATA "/") + QLatin1String(relative); }
QString PanelProject() { return TestData("app/panel.zpj"); }
QString GoldenProject() { return TestData("datafiles/project.zpj"); }

void SelectPreset(Tmainform& m, int index) {
  m.PresetBox->setCurrentIndex(index);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
  // hand.
  emit m.PresetBox->activated(index);
}

TCircuitData& CurrentPreset(Tmainform& m) {
  // Returns the engine's own element, so writing to it changes the project. With no preset chosen
  // the index is -1, which at() rejects with an exception.
  return Engine().CircuitData.at(static_cast<size_t>(m.PresetBox->currentIndex()));
}

TCircuitList PresetsOfFile(const QString& path) {
  XmlDocument doc;
  doc.LoadFromFile(path.toStdString());
  TProjectContent c = ReadProjectXML(doc, TProjectGUI{});
  // Derived values are computed after reading; this needs a host to be set, as its parser is used.
  for (TCircuitData& p : c.CircuitData) CalcCircuitValues(p, Host().MainParser());
  return c.CircuitData;
}

void UseGermanLocale() {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  SetUserDecimalSeparator(',');
}

namespace {

template <class T>
QString Text(const T& v) {
  // Numbers get 17 significant digits, enough to tell any two doubles apart, so unequal values do
  // not print alike: 0.1 shows as 0.10000000000000001.
  if constexpr (std::is_same_v<T, std::string>) return QString::fromStdString(v);
  else if constexpr (std::is_same_v<T, Guid>) return QString::fromStdString(v.ToString());
  else return QString::number(static_cast<double>(v), 'g', 17);
}

template <class T>
void Diff(QStringList& out, const QString& name, const T& a, const T& b) {
  // Needs only operator== of T. The comparison is exact, without tolerance, and a NaN counts as
  // different even from another NaN.
  if (!(a == b)) out << name + ' ' + Text(a) + " / " + Text(b);
}

}  // namespace

QString PresetDifferences(const TCircuitData& a, const TCircuitData& b) {
  QStringList d;
  Diff(d, "ID", a.ID, b.ID);
  Diff(d, "Description", a.Description, b.Description);
#define F(part, field) Diff(d, #part "." #field, a.part.field, b.part.field)
  F(DCAC, Pacmax); F(DCAC, Pac); F(DCAC, Pderate); F(DCAC, Uin); F(DCAC, Uinmin); F(DCAC, Uinmax);
  F(DCAC, Umppmax); F(DCAC, Iinmax); F(DCAC, Uac_rms); F(DCAC, Uac_peak); F(DCAC, Ugrid); F(DCAC, Uac_feedin);
  F(DCAC, Iac_rms); F(DCAC, Iac_peak); F(DCAC, fsw_ac); F(DCAC, Lac); F(DCAC, Lac_v); F(DCAC, rac); F(DCAC, Mac);
  F(DCAC, cosphi); F(DCAC, cosphi_cap); F(DCAC, t_cosphi); F(DCAC, DeltaAC);
  F(General, NrOfVoltageLevels); F(General, NrOfPhases); F(General, AutoCalcACInductor);
  F(General, AutoCalcDCInductors);
#undef F
  Diff(d, "LevelVoltages.size", a.General.LevelVoltages.size(), b.General.LevelVoltages.size());
  // Runs to the shorter length, so sizes 3 and 2 report the size and compare elements 0 and 1
  // without reading past the end.
  for (size_t i = 0; i < std::min(a.General.LevelVoltages.size(), b.General.LevelVoltages.size()); ++i)
    Diff(d, QString("LevelVoltages[%1]").arg(i), a.General.LevelVoltages[i], b.General.LevelVoltages[i]);
  Diff(d, "LevelVoltagesValues.size", a.General.LevelVoltagesValues.size(), b.General.LevelVoltagesValues.size());
  for (size_t i = 0; i < std::min(a.General.LevelVoltagesValues.size(), b.General.LevelVoltagesValues.size()); ++i)
    Diff(d, QString("LevelVoltagesValues[%1]").arg(i), a.General.LevelVoltagesValues[i],
         b.General.LevelVoltagesValues[i]);
  for (size_t i = 0; i < 8; ++i) {
    Diff(d, QString("Variables[%1]").arg(i), a.General.Variables[i], b.General.Variables[i]);
    Diff(d, QString("VariablesNames[%1]").arg(i), a.General.VariablesNames[i], b.General.VariablesNames[i]);
  }
  Diff(d, "DCDCs.size", a.DCDCs.size(), b.DCDCs.size());
  for (size_t i = 0; i < std::min(a.DCDCs.size(), b.DCDCs.size()); ++i) {
    const TDCDC &x = a.DCDCs[i], &y = b.DCDCs[i];
    const QString n = QString("DCDCs[%1].").arg(i);
#define S(field) Diff(d, n + #field, x.field, y.field)
    S(ID); S(Description); S(DCDCType); S(Pdc); S(Pdc_v); S(Uin); S(Uin_v); S(Uout); S(Uout_v); S(Iin); S(Iout);
    S(fsw_dc); S(fsw_dc_v); S(Ldc); S(Ldc_v); S(Ddc); S(DiscontinuousCurrentModeEnabled);
#undef S
  }
  Diff(d, "DeviceSetups.size", a.DeviceSetups.size(), b.DeviceSetups.size());
  // The full comparison catches what the list above leaves out. A field added to the preset but
  // not listed here is therefore reported as "DeviceSetups" as well. An empty result means the
  // presets are equal.
  if (d.isEmpty() && !(a == b)) d << "DeviceSetups";
  return d.join("; ");
}
