#pragma once
// The preset panel's tab "Tools": design calculators for the AC output
// inductor, the DC storage inductor and the DC-link capacitor of a two-level
// and of a three-level bridge. Each result follows its inputs at once; the
// buttons fill the inputs from the current preset. Nothing here changes a preset.
#include <QWidget>
#include <optional>

#include "platform/gui/retranslatable.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class TFloatEdit;

// The calculators' formulas; nullopt where a denominator is zero or the
// result is no finite number.
namespace calc {
std::optional<double> ACInductor(double Uzkmax, double Level, double fsw, double rac, double Irms);
// Boost for Uin < Uout, buck for Uin > Uout; nullopt also for Uin = Uout
// (the caller tells that case apart).
std::optional<double> DCInductor(double Uin, double Uout, double fsw, double rdc, double Imean);
std::optional<double> TwoLevelCapacitor(double Izkmax, double Uripple, double fsw);
std::optional<double> ThreeLevelCapacitor(double Iphrms, double Uripple, double f3rd);
}  // namespace calc

class TToolsCalculators : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit TToolsCalculators(QWidget* parent);
  void Retranslate() override;

  QTabWidget* PageControl;
  TFloatEdit* calc_ind1_uzkedit;
  TFloatEdit* calc_ind1_leveledit;
  TFloatEdit* calc_ind1_fswedit;
  TFloatEdit* calc_ind1_racedit;
  TFloatEdit* calc_ind1_irmsedit;
  QLineEdit* calc_ind1_resultedit;
  TFloatEdit* calc_ind2_uinedit;
  TFloatEdit* calc_ind2_uoutedit;
  TFloatEdit* calc_ind2_fswedit;
  TFloatEdit* calc_ind2_rdcedit;
  TFloatEdit* calc_ind2_imeanedit;
  QLineEdit* calc_ind2_resultedit;
  TFloatEdit* calc_cap1_izkedit;
  TFloatEdit* calc_cap1_urippleedit;
  TFloatEdit* calc_cap1_fswedit;
  QLineEdit* calc_cap1_resultedit;
  TFloatEdit* calc_cap2_iphrmsedit;
  TFloatEdit* calc_cap2_urippleedit;
  TFloatEdit* calc_cap2_f3rdedit;
  QLineEdit* calc_cap2_resultedit;
  QPushButton* Button1;
  QPushButton* Button2;

  void calc_ind1_uzkeditChange();
  void calc_ind2_uineditChange();
  void calc_cap1_izkeditChange();
  void calc_cap2_iphrmseditChange();
  // "Werte aus aktueller Schaltung eintragen" on "Induktivitäten" / "Kapazitäten".
  void Button1Click();
  void Button2Click();
};
