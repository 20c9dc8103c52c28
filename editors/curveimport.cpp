/*
 * Fills one curve of a device from a datasheet, either with the points of a digitiser dialog or by
 * scaling another curve of the same family. A CurveTarget is resolved through Curve into pointers
 * to the two stored arrays, so the storing and scaling code needs no knowledge of the family's
 * record type. The dialog functions choose units and hints, run the forms modally and pass the
 * converted points to StoreDigitisedCurve or ApplyTemperatureScaling, which can also be called
 * without a dialog. Checks come before the first write to the curve's points, so a refusal or a
 * cancelled dialog leaves them as they were. The coefficients are not touched here.
 */
#include "editors/curveimport.h"

#include <QGroupBox>
#include <QListWidget>
#include <cmath>
#include <optional>

#include "editors/importfrm.h"
#include "editors/importtemperaturefrm.h"
#include "editors/selectfrm.h"
#include "engine/host.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

namespace {

// Non-owning pointers into the device's own vectors. They hold only until the family, or the
// per-row array they point into, is resized, so take a CurveRef late and don't keep it across
// another Curve call with `write` set.
struct CurveRef {
  std::vector<double>* X;
  std::vector<double>* Y;
  int32_t Temperature;
};

// The sign is tested before the cast, because -1 (nothing selected) would turn into a huge size_t.
bool InRange(int i, size_t n) { return i >= 0 && size_t(i) < n; }

// A record of a family without rows.
template <class R>
std::optional<CurveRef> Plain(std::vector<R>& family, int record, std::vector<double> R::*x,
                              std::vector<double> R::*y) {
  if (!InRange(record, family.size())) return std::nullopt;
  R& r = family[record];
  return CurveRef{&(r.*x), &(r.*y), r.Temperature};
}

// Row `row` of a record whose rows are named by `labels`; `write` sizes the
// per-row arrays to the labels where they are shorter.
template <class R, class L>
std::optional<CurveRef> Rowed(std::vector<R>& family, int record, int row, std::vector<L> R::*labels,
                              std::vector<std::vector<double>> R::*x, std::vector<std::vector<double>> R::*y,
                              bool write) {
  if (!InRange(record, family.size())) return std::nullopt;
  R& r = family[record];
  const size_t rows = (r.*labels).size();
  // The labels decide whether a row exists, not the point arrays, which may be shorter than the
  // labels.
  if (!InRange(row, rows)) return std::nullopt;
  // Growing only: with three labels and one stored row the array gets two empty rows, and the
  // existing row keeps its points. The resize may move the inner vectors, which invalidates
  // pointers taken earlier from the same record.
  if (write) {
    if ((r.*x).size() < rows) (r.*x).resize(rows);
    if ((r.*y).size() < rows) (r.*y).resize(rows);
  } else if (!InRange(row, (r.*x).size()) || !InRange(row, (r.*y).size())) {
    // A reader must not change the device, so a row that has a label but no arrays yet counts as
    // missing here.
    return std::nullopt;
  }
  return CurveRef{&(r.*x)[row], &(r.*y)[row], r.Temperature};
}

// The one place that maps a family to its record vector and member arrays. An empty result means
// that the record or row is out of range or, when reading, that the row has no arrays yet. `row`
// is ignored for the families that go through Plain.
std::optional<CurveRef> Curve(TDevice& d, CurveFamily f, int record, int row, bool write) {
  using F = CurveFamily;
  switch (f) {
    case F::Conduction:
      return Plain(d.ConductionLosses, record, &TConductionLosses::Currents, &TConductionLosses::VoltageDrops);
    case F::SwitchOn:
      return Rowed(d.SwitchingOnLosses, record, row, &TSwitchingOnLosses::Voltages, &TSwitchingOnLosses::Currents,
                   &TSwitchingOnLosses::Eon, write);
    case F::SwitchOff:
      return Rowed(d.SwitchingOffLosses, record, row, &TSwitchingOffLosses::Voltages,
                   &TSwitchingOffLosses::Currents, &TSwitchingOffLosses::Eoff, write);
    case F::SwitchOnRg:
      return Plain(d.SwitchingOnRgLosses, record, &TSwitchingOnRgLosses::Resistors, &TSwitchingOnRgLosses::Eon);
    case F::SwitchOffRg:
      return Plain(d.SwitchingOffRgLosses, record, &TSwitchingOffRgLosses::Resistors, &TSwitchingOffRgLosses::Eoff);
    case F::SwitchRec:
      return Rowed(d.SwitchingRecLosses, record, row, &TSwitchingRecLosses::Voltages, &TSwitchingRecLosses::Currents,
                   &TSwitchingRecLosses::Erec, write);
    case F::SwitchRecRg:
      return Plain(d.SwitchingRecRgLosses, record, &TSwitchingRecRgLosses::Resistors, &TSwitchingRecRgLosses::Erec);
    // The rows of this family are named by currents; the x values of a curve are its dIfdt array.
    case F::Qrr:
      return Rowed(d.SwitchingReverseRecoveryCharges, record, row, &TSwitchingReverseRecoveryCharges::Currents,
                   &TSwitchingReverseRecoveryCharges::dIfdt, &TSwitchingReverseRecoveryCharges::Qrr, write);
  }
  return std::nullopt;
}

// Digitiser units -> stored units.
double XFactor(CurveFamily f) { return f == CurveFamily::Qrr ? 1e6 : 1; }
// These factors belong to the units of DigitiserInputUnit and DigitiserOutputUnit and must change
// together with them. A digitised 12 mJ is stored as 0.012 J, and 250 A/µs as 2.5e8 A/s.
double YFactor(CurveFamily f) {
  if (f == CurveFamily::Conduction) return 1;
  return f == CurveFamily::Qrr ? 1e-6 : 1e-3;
}

// The hint before a digitiser opens, one translatable text per curve.
const char* ImportHint(CurveFamily f, bool diode) {
  using F = CurveFamily;
  switch (f) {
    case F::Conduction:
      // Only the conduction hint depends on `diode`; the texts are returned untranslated and Hint
      // passes them through qzt.
      return diode ? zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Uf(If)\"")
                   : zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Uce(Ic)\"");
    case F::SwitchOn: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Eon(Ic)\"");
    case F::SwitchOff: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Eoff(Ic)\"");
    case F::SwitchOnRg: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Eon(Rg)\"");
    case F::SwitchOffRg: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Eoff(Rg)\"");
    case F::SwitchRec: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Erec(If)\"");
    case F::SwitchRecRg: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Erec(Rg)\"");
    case F::Qrr: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Qrr(dIfdt)\"");
  }
  return "";
}

// Switching families over current and over gate resistor share a text, because the diagram wanted
// here shows the same energy over temperature.
const char* TemperatureHint(CurveFamily f) {
  using F = CurveFamily;
  switch (f) {
    case F::Conduction: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Uce(Temperatur)\"");
    case F::SwitchOn:
    case F::SwitchOnRg: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Eon(Temperatur)\"");
    case F::SwitchOff:
    case F::SwitchOffRg: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Eoff(Temperatur)\"");
    case F::SwitchRec:
    case F::SwitchRecRg: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Erec(Temperatur)\"");
    case F::Qrr: return zt_noop("Bitte öffnen Sie nun den Kurvenverlauf für \"Qrr(Temperatur)\"");
  }
  return "";
}

// The family's name as the selection dialog knows it; empty for the families without rows.
const char* TypeOfLossesName(CurveFamily f) {
  using F = CurveFamily;
  switch (f) {
    case F::SwitchOn: return "SwitchingOnLosses";
    case F::SwitchOff: return "SwitchingOffLosses";
    case F::SwitchRec: return "SwitchingRecLosses";
    case F::Qrr: return "SwitchingReverseRecoveryCharges";
    default: return "";
  }
}

// Hints can be switched off by the host, whereas Refuse shows its message regardless of
// LessMessages.
void Hint(const char* german) {
  if (!Host().LessMessages()) Prompts().ShowMessage(qzt(german));
}

void Refuse(const QString& text) { Prompts().MessageDlg(text, MsgDlgType::Warning, mb::OK, {}); }

}  // namespace

// Has to name exactly the families that Curve resolves through Rowed. The callers use it to decide
// whether a row index from the selection dialog counts.
bool FamilyHasRows(CurveFamily f) {
  return f == CurveFamily::SwitchOn || f == CurveFamily::SwitchOff || f == CurveFamily::SwitchRec ||
         f == CurveFamily::Qrr;
}

int RecordCount(const TDevice& d, CurveFamily f) {
  using F = CurveFamily;
  switch (f) {
    case F::Conduction: return int(d.ConductionLosses.size());
    case F::SwitchOn: return int(d.SwitchingOnLosses.size());
    case F::SwitchOff: return int(d.SwitchingOffLosses.size());
    case F::SwitchOnRg: return int(d.SwitchingOnRgLosses.size());
    case F::SwitchOffRg: return int(d.SwitchingOffRgLosses.size());
    case F::SwitchRec: return int(d.SwitchingRecLosses.size());
    case F::SwitchRecRg: return int(d.SwitchingRecRgLosses.size());
    case F::Qrr: return int(d.SwitchingReverseRecoveryCharges.size());
  }
  return 0;
}

bool TargetExists(const TDevice& device, const CurveTarget& t) {
  // Must stay first: the switch below indexes the family with t.Record without a further check.
  if (!InRange(t.Record, size_t(RecordCount(device, t.Family)))) return false;
  // Rows exist by their labels; their arrays are sized when written.
  switch (t.Family) {
    case CurveFamily::SwitchOn: return InRange(t.Row, device.SwitchingOnLosses[t.Record].Voltages.size());
    case CurveFamily::SwitchOff: return InRange(t.Row, device.SwitchingOffLosses[t.Record].Voltages.size());
    case CurveFamily::SwitchRec: return InRange(t.Row, device.SwitchingRecLosses[t.Record].Voltages.size());
    case CurveFamily::Qrr: return InRange(t.Row, device.SwitchingReverseRecoveryCharges[t.Record].Currents.size());
    // Families without rows ignore t.Row, so its default of -1 is valid for them.
    default: return true;
  }
}

QString DigitiserInputUnit(CurveFamily f) {
  if (f == CurveFamily::SwitchOnRg || f == CurveFamily::SwitchOffRg || f == CurveFamily::SwitchRecRg)
    return QStringLiteral("Ω");
  return f == CurveFamily::Qrr ? QStringLiteral("A/µs") : QStringLiteral("A");
}

QString DigitiserOutputUnit(CurveFamily f) {
  if (f == CurveFamily::Conduction) return QStringLiteral("V");
  return f == CurveFamily::Qrr ? QStringLiteral("µC") : QStringLiteral("mJ");
}

// An empty point list is accepted: it empties the curve and returns true.
bool StoreDigitisedCurve(TDevice& device, const CurveTarget& t, const std::vector<TStuetzpunkt>& points) {
  if (!TargetExists(device, t)) return false;
  // Asking with `write` set creates missing row arrays, so a row that has only its label can
  // receive its first curve.
  const auto c = Curve(device, t.Family, t.Record, t.Row, true);
  if (!c) return false;
  const double fx = XFactor(t.Family), fy = YFactor(t.Family);
  c->X->resize(points.size());
  c->Y->resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    (*c->X)[i] = points[i].X * fx;
    (*c->Y)[i] = points[i].Y * fy;
  }
  return true;
}

bool ImportCurveFromDatasheet(TDevice& device, const CurveTarget& t, Timportform* form) {
  if (!form) form = importform;
  // Checked before the dialog opens, so the user doesn't digitise a curve that has nowhere to go.
  if (!form || !TargetExists(device, t)) return false;
  // The units are set for each call, since the same form serves all families and would otherwise
  // keep those of the previous import.
  form->InputUnit = DigitiserInputUnit(t.Family);
  form->OutputUnit = DigitiserOutputUnit(t.Family);
  // Device type 3 selects the diode wording of the conduction hint.
  Hint(ImportHint(t.Family, device.DeviceType == 3));
  if (form->exec() != QDialog::Accepted) return false;
  return StoreDigitisedCurve(device, t, form->StuetzpunkteConverted);
}

// With (25, 10) and (125, 15), T = 75 gives 15 - 5 / 100 x 50 = 12.5. Outside the two points the
// line is extended: T = 150 gives 16.25. Equal temperatures divide by zero, so the caller has to
// exclude them.
double LinearThroughTwoPoints(double T1, double V1, double T2, double V2, double T) {
  return V2 - (V2 - V1) / (T2 - T1) * (T2 - T);
}

// Returns 0 for a record that does not exist, which looks the same as a record at 0 °C. Check the
// record first where the difference matters.
int32_t RecordTemperature(const TDevice& d, CurveFamily f, int record) {
  if (!InRange(record, size_t(RecordCount(d, f)))) return 0;
  using F = CurveFamily;
  switch (f) {
    case F::Conduction: return d.ConductionLosses[record].Temperature;
    case F::SwitchOn: return d.SwitchingOnLosses[record].Temperature;
    case F::SwitchOff: return d.SwitchingOffLosses[record].Temperature;
    case F::SwitchOnRg: return d.SwitchingOnRgLosses[record].Temperature;
    case F::SwitchOffRg: return d.SwitchingOffRgLosses[record].Temperature;
    case F::SwitchRec: return d.SwitchingRecLosses[record].Temperature;
    case F::SwitchRecRg: return d.SwitchingRecRgLosses[record].Temperature;
    case F::Qrr: return d.SwitchingReverseRecoveryCharges[record].Temperature;
  }
  return 0;
}

QString ApplyTemperatureScaling(TDevice& device, const CurveTarget& t, int refRecord, int refRow,
                                const std::vector<TStuetzpunkt>& points) {
  const bool rows = FamilyHasRows(t.Family);
  // Read mode, so a reference row without arrays is refused instead of being created.
  const auto ref = Curve(device, t.Family, refRecord, rows ? refRow : 0, false);
  if (!TargetExists(device, t) || !ref) return qzt("Die gewählte Kurve ist nicht vorhanden.");
  if (ref->X->size() != ref->Y->size()) return qzt("Die Referenzkurve ist unvollständig.");
  if (points.size() != 2) return qzt("Es werden genau zwei Stützpunkte gebraucht.");
  // Temperatures are rounded to whole degrees, as the records store them, while the values keep
  // their fraction. The comparison below therefore sees rounded numbers: 24.9 and 25.2 both become
  // 25 and are refused.
  const double T1 = RoundHalfEven(points[0].X), V1 = points[0].Y;
  const double T2 = RoundHalfEven(points[1].X), V2 = points[1].Y;
  if (!std::isfinite(T1) || !std::isfinite(T2) || T1 == T2)
    return qzt("Die beiden Stützpunkte haben dieselbe Temperatur; die Kurve kann nicht skaliert werden.");
  const double Tc = RecordTemperature(device, t.Family, t.Record);
  const double Tr = RecordTemperature(device, t.Family, refRecord);
  const double atRef = LinearThroughTwoPoints(T1, V1, T2, V2, Tr);
  // atRef is the divisor of the ratio. The finite test also catches digitised values that are NaN
  // or infinite.
  if (!std::isfinite(atRef) || atRef == 0)
    return qzt("Der Wert bei der Referenztemperatur ist null; die Kurve kann nicht skaliert werden.");
  // The ratio has no unit, so digitised mJ can scale stored J directly. With (25, 10) and (125,
  // 15), a reference at 25 °C and a target at 125 °C it is 15 / 10 = 1.5, and a stored 0.004 J
  // becomes 0.006 J.
  const double ratio = LinearThroughTwoPoints(T1, V1, T2, V2, Tc) / atRef;
  const QString badRatio =
      qzt("Das Verhältnis der Werte bei den beiden Temperaturen ist keine positive Zahl; die Kurve kann nicht skaliert werden.");
  // A negative ratio arises when the extended line crosses zero between the two temperatures; it
  // would turn the curve upside down.
  if (!std::isfinite(ratio) || !(ratio > 0)) return badRatio;
  // Copies are needed for two reasons: a failure in the loop must leave the device unchanged, and
  // the write access below may resize the arrays that `ref` points into when both rows belong to
  // one record.
  std::vector<double> x = *ref->X, y = *ref->Y;
  for (double& v : y) {
    v *= ratio;
    if (!std::isfinite(v)) return badRatio;
  }
  // Used without a check: TargetExists has confirmed record and row, and write access supplies the
  // arrays.
  const auto target = Curve(device, t.Family, t.Record, t.Row, true);
  *target->X = std::move(x);
  *target->Y = std::move(y);
  // The empty text means success; every refusal above returns a message.
  return {};
}

bool ScaleCurveByTemperature(TDevice& device, const CurveTarget& t, Tselectform* select,
                             Timporttemperatureform* form) {
  if (!select) select = selectform;
  if (!form) form = importtemperatureform;
  if (!select || !form || !TargetExists(device, t)) return false;
  const bool rows = FamilyHasRows(t.Family);
  const int32_t current = RecordTemperature(device, t.Family, t.Record);

  // The form is reused between calls, so the entries of the previous device or family have to go.
  select->ListBox1->clear();
  select->ListBox2->clear();
  BindText(select->GroupBox1, " Bitte Referenztemperatur auswählen... ");
  if (t.Family == CurveFamily::Qrr) BindText(select->GroupBox2, " Bitte Referenzstrom auswählen... ");
  else BindText(select->GroupBox2, " Bitte Referenzspannung auswählen... ");
  // One entry per record in the device's order, so that the row chosen in ListBox1 can be used
  // directly as the record index below. Sorting or filtering the list would break that.
  for (int i = 0; i < RecordCount(device, t.Family); ++i) {
    const int32_t temp = RecordTemperature(device, t.Family, i);
    // The mark compares temperatures, not indices: two records at the same temperature are both
    // marked as current.
    select->ListBox1->addItem(QString::number(temp) + QStringLiteral("°C") +
                              (temp == current ? qzt(" < Aktuell >") : QString()));
  }
  // Set before the current row changes and before ListBox1Click, so that both already find this
  // call's device and family.
  select->Device = &device;
  select->TypeOfLosses = TypeOfLossesName(t.Family);
  select->GroupBox2->setVisible(rows);
  // Without rows nothing is preselected, and an OK without a choice gives -1 and ends at the check
  // below.
  select->ListBox1->setCurrentRow(rows ? 0 : -1);
  select->ListBox1Click();
  if (select->exec() != QDialog::Accepted) return false;
  const int r = select->ListBox1->currentRow();
  const int o = rows ? select->ListBox2->currentRow() : 0;
  // Choosing the target's own record changes nothing and ends without a message, even if another
  // row of it was selected.
  if (r < 0 || r == t.Record || o < 0) return false;

  form->InputUnit = QStringLiteral("°C");
  form->OutputUnit = DigitiserOutputUnit(t.Family);
  Hint(TemperatureHint(t.Family));
  if (form->exec() != QDialog::Accepted) return false;
  // The refusal reasons are found only after digitising, because most depend on the two points.
  const QString refusal = ApplyTemperatureScaling(device, t, r, o, form->StuetzpunkteConverted);
  if (!refusal.isEmpty()) {
    Refuse(refusal);
    return false;
  }
  return true;
}
