/*
 * Maps the number of a diode curve tab to its curve family and passes the command on to the shared
 * curve functions.
 */
#include "editors/diodecurveimport.h"

#include "editors/curveimport.h"

namespace {

CurveTarget Target(int tab, int set, int sub) {
  static constexpr CurveFamily kFamilies[4] = {CurveFamily::Conduction, CurveFamily::SwitchRec,
                                               CurveFamily::SwitchRecRg, CurveFamily::Qrr};
  CurveTarget t;
  t.Family = kFamilies[tab];
  t.Record = set;
  // Families without rows take -1 in place of `sub`.
  t.Row = FamilyHasRows(t.Family) ? sub : -1;
  return t;
}

}  // namespace

bool ImportDiodeCurve(TDevice& device, int tab, int set, int sub) {
  // The range test comes first because Target indexes its table with `tab`.
  return tab >= 0 && tab < 4 && ImportCurveFromDatasheet(device, Target(tab, set, sub));
}

bool ScaleDiodeCurve(TDevice& device, int tab, int set, int sub) {
  return tab >= 0 && tab < 4 && ScaleCurveByTemperature(device, Target(tab, set, sub));
}
