/*
 * Converts a TDevice to and from XML in two modes: complete, with loss fractions and project
 * values, or as a device file that leaves these and the identifier out. The curve families are
 * delegated to the curve reader and writer. Both file-loading functions follow one path: load,
 * read into a scratch copy, validate, refit and sort, then move the copy into the caller's device
 * and commit the journal. An exception on the way therefore leaves the caller's device unchanged,
 * and new steps that can throw belong before that move.
 */
#include "datafiles/devicexml.h"

#include <cmath>
#include <numbers>

#include "datafiles/curvexml.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"
#include "engine/helpers.h"
#include "engine/losses.h"
#include "platform/format.h"
#include "datafiles/xmlvalues.h"
#include "platform/translation.h"

namespace {

// Used when saving. ReadDeviceFile goes straight to the root's children and does not compare this
// name.
const char kDeviceRoot[] = "ZephalonSemiconductorConfiguration";

// Names the element between root and device. ReadDeviceFile uses it as a filter, so saving and
// loading must both take the name from here.
const char* KindElement(DeviceFileKind kind) { return kind == DeviceFileKind::IGBT ? "IGBT" : "Diode"; }

// ------------------------------------------------------------------ writing

void WriteLossFraction(const TLossFraction& f, XmlElement& parent, char sep) {
  // The ID is stored as the element's name and nowhere inside it; ReadLossFraction restores it
  // with GuidFromName.
  XmlElement& e = parent.Add(f.ID.ToString());
  AddText(e, "Description", f.Description);
  AddInt(e, "TypeOfModulation", f.TypeOfModulation);
  AddInt(e, "TypeOfGating", f.TypeOfGating);
  AddFlag(e, "DuringNegativeHalfwave", f.DuringNegativeHalfwave);
  AddFlag(e, "Inverted", f.Inverted);
  AddInt(e, "DeviceCurrentType", f.DeviceCurrentType);
  AddText(e, "DeviceCurrentOwnEquation", f.DeviceCurrentOwnEquation);
  AddFlag(e, "DeviceCurrentUseOwnDCEquation", f.DeviceCurrentUseOwnDCEquation);
  AddText(e, "DeviceCurrentOwnDCEquation", f.DeviceCurrentOwnDCEquation);
  AddFloat(e, "DeviceCurrentScale", f.DeviceCurrentScale, sep);
  AddFloat(e, "DeviceCurrentOffset", f.DeviceCurrentOffset, sep);
  AddFloat(e, "DutyCycleScale", f.DutyCycleScale, sep);
  AddFloat(e, "DutyCycleOffset", f.DutyCycleOffset, sep);
  AddInt(e, "UseLevelNumber", f.UseLevelNumber);
  AddInt(e, "UseDCDCNumber", f.UseDCDCNumber);
  AddFlag(e, "AboveOneToZero", f.AboveOneToZero);
  AddFlag(e, "CalcSwitchingLossesForAllDC", f.CalcSwitchingLossesForAllDC);
  AddFlag(e, "UseNegativeCurrent", f.UseNegativeCurrent);
  AddFlag(e, "ExchangeSwitchOnOffCurrent", f.ExchangeSwitchOnOffCurrent);
  AddFlag(e, "CalcConductionLosses", f.CalcConductionLosses);
  AddFloat(e, "ScaleConductionLosses", f.ScaleConductionLosses, sep);
  AddFlag(e, "CalcSwitchingOnLosses", f.CalcSwitchingOnLosses);
  AddFlag(e, "CalcSwitchingOffLosses", f.CalcSwitchingOffLosses);
  AddFlag(e, "CalcSwitchingRecLosses", f.CalcSwitchingRecLosses);
  AddText(e, "SwitchingVoltage", f.SwitchingVoltage);
  AddText(e, "SwitchingFrequency", f.SwitchingFrequency);
  AddText(e, "CurrentRipple", f.CurrentRipple);
  AddFloat(e, "ScaleSwitchingOnLosses", f.ScaleSwitchingOnLosses, sep);
  AddFloat(e, "ScaleSwitchingOffLosses", f.ScaleSwitchingOffLosses, sep);
  AddFloat(e, "ScaleSwitchingRecLosses", f.ScaleSwitchingRecLosses, sep);
  AddFlag(e, "UseRth1", f.UseRth1);
  AddFlag(e, "UseRth2", f.UseRth2);
  AddFlag(e, "UseRth3", f.UseRth3);
  AddFlag(e, "UseZth", f.UseZth);
  AddFlag(e, "ScaleRth1", f.ScaleRth1);
  AddFlag(e, "ScaleRth2", f.ScaleRth2);
  AddFlag(e, "ScaleRth3", f.ScaleRth3);
  AddFlag(e, "ScaleZth", f.ScaleZth);
  // Angles in radians, since ValidateDeviceValues requires them to lie between 0 and 2π after a
  // read.
  AddFloat(e, "IntegrationBorderL", f.IntegrationBorderL, sep);
  AddFloat(e, "IntegrationBorderR", f.IntegrationBorderR, sep);
}

// ------------------------------------------------------------------ reading

// What an element missing from an older file leaves in a loss fraction: the
// values of a new loss fraction (ID and description aside).
TLossFraction LossFractionForReading() {
  // Starting from NewLossFraction means that a field added there later gets its usual default for
  // older files too, without a change here.
  TLossFraction f = NewLossFraction();
  // Cleared because ReadLossFraction takes the ID from the element name; an ID made for a new
  // fraction has no meaning for a stored one.
  f.ID = Guid{};
  f.Description.clear();
  // The stored default of the reader itself.
  f.DeviceCurrentOwnDCEquation = "1";
  return f;
}

// The default is given in the stored number form, 255 or 0, not as a bool, because it passes
// through FlagToBool just like a value from the file.
bool LenientFlag(const XmlElement& e, std::string_view name, long long def) {
  return FlagToBool(LenientInteger(e, name, def));
}

void ReadLossFraction(TLossFraction& f, const XmlElement& e) {
  f.ID = GuidFromName(e);
  // These eight flags are looked up by name, so their defaults are set here and replace whatever
  // NewLossFraction chose. A file without them gets 255 for each except UseZth, which gets 0.
  f.UseRth1 = LenientFlag(e, "UseRth1", 255);
  f.UseRth2 = LenientFlag(e, "UseRth2", 255);
  f.UseRth3 = LenientFlag(e, "UseRth3", 255);
  f.UseZth = LenientFlag(e, "UseZth", 0);
  f.ScaleRth1 = LenientFlag(e, "ScaleRth1", 255);
  f.ScaleRth2 = LenientFlag(e, "ScaleRth2", 255);
  f.ScaleRth3 = LenientFlag(e, "ScaleRth3", 255);
  f.ScaleZth = LenientFlag(e, "ScaleZth", 255);
  // The remaining fields are taken child by child. A missing element leaves the value from
  // LossFractionForReading, an unknown name is skipped, and of two equal names the later one
  // counts. The eight flags above match no branch and pass through.
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "description") f.Description = c.Text();
    else if (n == "devicecurrentownequation") f.DeviceCurrentOwnEquation = c.Text();
    else if (n == "devicecurrentowndcequation") f.DeviceCurrentOwnDCEquation = c.Text();
    else if (n == "switchingvoltage") f.SwitchingVoltage = c.Text();
    else if (n == "switchingfrequency") f.SwitchingFrequency = c.Text();
    else if (n == "currentripple") f.CurrentRipple = c.Text();
    else if (n == "typeofmodulation") f.TypeOfModulation = StrictField<uint8_t>(c);
    else if (n == "typeofgating") f.TypeOfGating = StrictField<uint8_t>(c);
    else if (n == "devicecurrenttype") f.DeviceCurrentType = StrictField<uint8_t>(c);
    else if (n == "uselevelnumber") f.UseLevelNumber = StrictField<uint8_t>(c);
    else if (n == "usedcdcnumber") f.UseDCDCNumber = StrictField<uint8_t>(c);
    else if (n == "duringnegativehalfwave") f.DuringNegativeHalfwave = StrictFlag(c);
    else if (n == "inverted") f.Inverted = StrictFlag(c);
    else if (n == "devicecurrentuseowndcequation") f.DeviceCurrentUseOwnDCEquation = StrictFlag(c);
    else if (n == "aboveonetozero") f.AboveOneToZero = StrictFlag(c);
    else if (n == "calcswitchinglossesforalldc") f.CalcSwitchingLossesForAllDC = StrictFlag(c);
    else if (n == "usenegativecurrent") f.UseNegativeCurrent = StrictFlag(c);
    else if (n == "exchangeswitchonoffcurrent") f.ExchangeSwitchOnOffCurrent = StrictFlag(c);
    else if (n == "calcconductionlosses") f.CalcConductionLosses = StrictFlag(c);
    else if (n == "calcswitchingonlosses") f.CalcSwitchingOnLosses = StrictFlag(c);
    else if (n == "calcswitchingofflosses") f.CalcSwitchingOffLosses = StrictFlag(c);
    else if (n == "calcswitchingreclosses") f.CalcSwitchingRecLosses = StrictFlag(c);
    else if (n == "devicecurrentscale") f.DeviceCurrentScale = StrictFloat(c);
    else if (n == "devicecurrentoffset") f.DeviceCurrentOffset = StrictFloat(c);
    else if (n == "dutycyclescale") f.DutyCycleScale = StrictFloat(c);
    else if (n == "dutycycleoffset") f.DutyCycleOffset = StrictFloat(c);
    else if (n == "scaleconductionlosses") f.ScaleConductionLosses = StrictFloat(c);
    else if (n == "scaleswitchingonlosses") f.ScaleSwitchingOnLosses = StrictFloat(c);
    else if (n == "scaleswitchingofflosses") f.ScaleSwitchingOffLosses = StrictFloat(c);
    else if (n == "scaleswitchingreclosses") f.ScaleSwitchingRecLosses = StrictFloat(c);
    else if (n == "integrationborderl") f.IntegrationBorderL = StrictFloat(c);
    else if (n == "integrationborderr") f.IntegrationBorderR = StrictFloat(c);
  }
}

// Nothing is reset first, so missing elements keep the values the device had. The AC estimation
// flag is read leniently with its present value as the fallback, while the other fields use the
// strict conversions.
void ReadResistorLosses(TResistorLosses& r, const XmlElement& e) {
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "length") r.Length = StrictFloat(c);
    else if (n == "area") r.Area = StrictFloat(c);
    else if (n == "rho") r.Rho = StrictFloat(c);
    else if (n == "coefficient") r.Coefficient = StrictFloat(c);
    else if (n == "percentofdclosses") r.PercentOfDCLosses = StrictFloat(c);
    else if (n == "temperature") r.Temperature = StrictField<int32_t>(c);
    else if (n == "useaclossestimation")
      r.UseACLossEstimation = FlagToBool(LenientIntegerOf(c, BoolToFlag(r.UseACLossEstimation)));
  }
}

}  // namespace

void WriteDeviceXML(const TDevice& d, XmlElement& parent, bool deviceFileMode, char sep) {
  // The device element is named by the ID. ReadDeviceXML uses that name only if its caller asks
  // for it, which lets a device file be loaded into a device that keeps its own ID.
  XmlElement& e = parent.Add(d.ID.ToString());
  AddInt(e, "DeviceType", d.DeviceType);
  AddText(e, "Name", d.Name);
  AddText(e, "Manufacturer", d.Manufacturer);
  // The identifier belongs to the device's place in a project, so a device file omits it and
  // ReadDeviceXML ignores it there.
  if (!deviceFileMode) AddText(e, "Identifier", d.Identifier);
  AddInt(e, "Current", d.Current);
  AddInt(e, "Voltage", d.Voltage);
  AddInt(e, "NumberOfParallelChips", d.NumberOfParallelChipsPerModule);
  AddFloat(e, "ChipArea", d.Chiparea, sep);
  AddFloat(e, "Rth_1", d.Rth1, sep);
  AddFloat(e, "Rth_2", d.Rth2, sep);
  AddFloat(e, "Rth_3", d.Rth3, sep);
  // The count tells the reader how many numbered pairs to look up. These are numbered from 0, so a
  // count of 4 means 0 to 3, unlike the curve values, which start at 1.
  AddInt(e, "Zth_count", static_cast<int64_t>(d.Zth_r.size()));
  for (size_t i = 0; i < d.Zth_r.size(); ++i) {
    AddFloat(e, Numbered("Zth_r", i), d.Zth_r[i], sep);
    // Zth_r determines the number of terms. With four resistances and three time constants the
    // fourth constant is written as 0, so every term is a pair and the short vector is not
    // overrun.
    AddFloat(e, Numbered("Zth_tau", i), i < d.Zth_tau.size() ? d.Zth_tau[i] : 0.0, sep);
  }
  AddFloat(e, "OnResistance", d.OnResistance, sep);
  AddText(e, "CommentOnLossesData", d.CommentOnLossesData);
  AddInt(e, "ConductionLossTrendlineMethod", d.ConductionLossTrendlineMethod);
  WriteCurveFamiliesXML(d, e, sep);
  XmlElement& r = e.Add("ResistorLosses");
  AddFloat(r, "Length", d.ResistorLosses.Length, sep);
  AddFloat(r, "Area", d.ResistorLosses.Area, sep);
  AddFloat(r, "Rho", d.ResistorLosses.Rho, sep);
  AddFloat(r, "Coefficient", d.ResistorLosses.Coefficient, sep);
  AddInt(r, "Temperature", d.ResistorLosses.Temperature);
  AddFlag(r, "UseACLossEstimation", d.ResistorLosses.UseACLossEstimation);
  AddFloat(r, "PercentOfDCLosses", d.ResistorLosses.PercentOfDCLosses, sep);
  // What follows depends on the project and not on the component. A field added below this line is
  // absent from device files, and its reading branch belongs after the deviceFileMode test in
  // ReadDeviceXML.
  if (deviceFileMode) return;
  XmlElement& lf = e.Add("LossFractions");
  for (const auto& f : d.LossFractions) WriteLossFraction(f, lf, sep);
  AddFloat(e, "GateOnResistor", d.GateOnResistor, sep);
  AddFloat(e, "GateOffResistor", d.GateOffResistor, sep);
  AddFloat(e, "GateRecResistor", d.GateRecResistor, sep);
  AddFloat(e, "dIfdt", d.dIfdt, sep);
  AddInt(e, "LossMultiplication", d.lossmultiplicator);
  AddInt(e, "MaxJunctionTemperature", d.MaxJunctionTemperature);
  AddInt(e, "PositionX", d.X);
  AddInt(e, "PositionY", d.Y);
}

// Reads over an existing device: the curves and Zth terms are replaced, whereas most single values
// change only if their element is present. It throws with the device partly filled, so callers
// that need the old state pass a copy.
void ReadDeviceXML(TDevice& d, const XmlElement& e, bool takeIdFromName, bool deviceFileMode) {
  if (takeIdFromName) d.ID = GuidFromName(e);
  // The family readers append, so old curves have to go first or they would mix with those from
  // the file. The reverse recovery list is emptied by its own call.
  ClearLossCurves(d);
  d.SwitchingReverseRecoveryCharges.clear();

  // Thermal impedance by named lookup. The count is checked against the
  // element's size before anything is allocated.
  const long long terms = LenientInteger(e, "Zth_count", 0);
  // Every term needs elements of its own, so a count above the number of children cannot be right:
  // 1000000 in an element with 40 children throws here instead of allocating. The negative test
  // comes first because the cast would turn -1 into a huge number.
  if (terms < 0 || static_cast<unsigned long long>(terms) > e.ChildCount()) {
    // Looked up again just for its position in the message; the device element stands in if there
    // is none.
    const XmlElement* c = e.Find("Zth_count");
    throw ConversionError(
        Subst(zt("Die Anzahl %1 der Terme der thermischen Impedanz passt nicht zu den %2 Elementen (%3)."),
              {std::to_string(terms), std::to_string(e.ChildCount()), (c ? *c : e).Location()}));
  }
  // Both vectors get the same length, so term i always has a resistance and a time constant. Terms
  // without a usable value stay at or read as 0.
  d.Zth_r.assign(size_t(terms), 0.0);
  d.Zth_tau.assign(size_t(terms), 0.0);
  const auto r = NumberedChildren(e, "Zth_r", size_t(terms));
  const auto tau = NumberedChildren(e, "Zth_tau", size_t(terms));
  for (size_t i = 0; i < size_t(terms); ++i) {
    d.Zth_r[i] = LenientFloatOf(r[i], 0);
    d.Zth_tau[i] = LenientFloatOf(tau[i], 0);
  }

  // These record that an element was present, which the value cannot tell: a stored gate resistor
  // of 0 must be kept, while a missing one gets a default below.
  bool seenGateOn = false, seenGateOff = false, seenGateRec = false, seenDIfdt = false;
  bool seenMultiplier = false, seenTjMax = false, seenChipsPerModule = false;
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    const XmlElement& c = e.Child(i);
    const std::string n = LowerName(c.Name());
    // Branches up to the resistor losses apply in both modes. The deviceFileMode test after them
    // ends the chain for device files, so the order of the branches decides what such a file may
    // change.
    if (n == "devicetype") d.DeviceType = StrictField<uint8_t>(c);
    else if (n == "current") d.Current = StrictField<uint16_t>(c);
    else if (n == "voltage") d.Voltage = StrictField<uint16_t>(c);
    else if (n == "numberofparallelchips") {
      d.NumberOfParallelChipsPerModule = StrictField<uint16_t>(c);
      seenChipsPerModule = true;
    }
    else if (n == "conductionlosstrendlinemethod") d.ConductionLossTrendlineMethod = StrictField<uint8_t>(c);
    else if (n == "name") d.Name = c.Text();
    else if (n == "manufacturer") d.Manufacturer = c.Text();
    else if (n == "commentonlossesdata") d.CommentOnLossesData = c.Text();
    else if (n == "identifier") {
      // The mode is tested inside the branch, so that in a device file the name counts as handled
      // and the device keeps the identifier it has.
      if (!deviceFileMode) d.Identifier = c.Text();
    } else if (n == "chiparea") d.Chiparea = StrictFloat(c);
    else if (n == "rth_1") d.Rth1 = StrictFloat(c);
    else if (n == "rth_2") d.Rth2 = StrictFloat(c);
    else if (n == "rth_3") d.Rth3 = StrictFloat(c);
    else if (n == "onresistance") d.OnResistance = StrictFloat(c);
    else if (n == "conductionlosses") ReadConductionLossesXML(d, c);
    else if (n == "switchonlosses") ReadSwitchOnLossesXML(d, c);
    else if (n == "switchonrglosses") ReadSwitchOnRgLossesXML(d, c);
    else if (n == "switchofflosses") ReadSwitchOffLossesXML(d, c);
    else if (n == "switchoffrglosses") ReadSwitchOffRgLossesXML(d, c);
    else if (n == "switchreclosses") ReadSwitchRecLossesXML(d, c);
    else if (n == "switchrecrglosses") ReadSwitchRecRgLossesXML(d, c);
    else if (n == "switchqrrlosses") ReadReverseRecoveryXML(d, c);
    else if (n == "resistorlosses") ReadResistorLosses(d.ResistorLosses, c);
    else if (deviceFileMode) continue;
    else if (n == "lossfractions") {
      for (size_t k = 0; k < c.ChildCount(); ++k) {
        // Appended before it is filled, so an error leaves a partly read fraction at the end. The
        // fractions are added to those the device already holds.
        d.LossFractions.push_back(LossFractionForReading());
        ReadLossFraction(d.LossFractions.back(), c.Child(k));
      }
    } else if (n == "gateonresistor") {
      d.GateOnResistor = StrictFloat(c);
      seenGateOn = true;
    } else if (n == "gateoffresistor") {
      d.GateOffResistor = StrictFloat(c);
      seenGateOff = true;
    } else if (n == "gaterecresistor") {
      d.GateRecResistor = StrictFloat(c);
      seenGateRec = true;
    } else if (n == "difdt") {
      d.dIfdt = StrictFloat(c);
      seenDIfdt = true;
    } else if (n == "lossmultiplication") {
      d.lossmultiplicator = StrictField<uint16_t>(c);
      seenMultiplier = true;
    } else if (n == "maxjunctiontemperature") {
      d.MaxJunctionTemperature = StrictField<int32_t>(c);
      seenTjMax = true;
    } else if (n == "positionx") d.X = static_cast<int32_t>(LenientIntegerOf(c, d.X, INT32_MIN, INT32_MAX));
    else if (n == "positiony") d.Y = static_cast<int32_t>(LenientIntegerOf(c, d.Y, INT32_MIN, INT32_MAX));
  }
  // A missing count reads as 1; a stored 0 is kept, and the calculation
  // reports it as it does for data entered by hand.
  if (!seenChipsPerModule && d.NumberOfParallelChipsPerModule == 0) d.NumberOfParallelChipsPerModule = 1;

  // A device file says nothing about the project values, so they remain as the caller had them and
  // get no defaults.
  if (deviceFileMode) return;
  // Project values that older files lack take those of a new device, not
  // zeros that would give 0 W or always exceed the maximum temperature.
  const bool isSwitch = d.DeviceType == DeviceIGBT || d.DeviceType == DeviceMOSFET;
  // Evaluated after the loop because DeviceType is itself read there and may stand behind the
  // elements that depend on it.
  const bool isDiode = d.DeviceType == DeviceDiode;
  // A switch without stored resistors gets 5.0 for on and off and 0 for recovery; a diode gets 0,
  // 0 and 5.0, and a dIfdt of 6e8. Other types get 0 for all four.
  if (!seenGateOn) d.GateOnResistor = isSwitch ? 5.0 : 0.0;
  if (!seenGateOff) d.GateOffResistor = isSwitch ? 5.0 : 0.0;
  if (!seenGateRec) d.GateRecResistor = isDiode ? 5.0 : 0.0;
  if (!seenDIfdt) d.dIfdt = isDiode ? 6e8 : 0.0;
  // A factor of 1 for files without the element; a stored 0 sets the flag and is left alone.
  if (!seenMultiplier) d.lossmultiplicator = 1;
  if (!seenTjMax) d.MaxJunctionTemperature = 150;
}

// Runs after a complete read, so messages can name the device with DeviceText. It throws at the
// first bad value and changes nothing.
void ValidateDeviceValues(const TDevice& d) {
  auto fail = [&](const std::string& field, double v) {
    throw DataFileError(Subst(zt("Bauteil „%1“: „%2“ ist negativ oder keine endliche Zahl (%3)."),
                              {DeviceText(d), field, FormatGeneral(v, ',')}));
  };
  auto check = [&](const std::string& field, double v) {
    // Written as !(v >= 0) because each comparison with NaN is false: v < 0 would let NaN through.
    // The second test catches positive infinity, and 0 passes.
    if (!(v >= 0) || !std::isfinite(v)) fail(field, v);
  };
  check("Rth_1", d.Rth1);
  check("Rth_2", d.Rth2);
  check("Rth_3", d.Rth3);
  // Uses the same numbering from 0 as WriteDeviceXML, so the field in the message can be found in
  // the file.
  for (size_t i = 0; i < d.Zth_r.size(); ++i) check(Numbered("Zth_r", i), d.Zth_r[i]);
  for (size_t i = 0; i < d.Zth_tau.size(); ++i) check(Numbered("Zth_tau", i), d.Zth_tau[i]);
  // Checked here and not while reading, because the rule L ≤ R needs both borders and they may
  // come in either order. L = 4 with R = 2 is refused although each alone lies within 0 to 2π.
  for (const TLossFraction& f : d.LossFractions)
    if (!IntegrationBordersValid(f.IntegrationBorderL, f.IntegrationBorderR))
      throw DataFileError(Subst(zt("Bauteil „%1“, Verlustanteil „%2“: Die Integrationsgrenzen "
                                   "IntegrationBorderL = %3 und IntegrationBorderR = %4 liegen nicht "
                                   "in 0 ≤ L ≤ R ≤ 2π."),
                                {DeviceText(d), f.Description, FormatGeneral(f.IntegrationBorderL, ','),
                                 FormatGeneral(f.IntegrationBorderR, ',')}));
}

// Builds the three levels that ReadDeviceFile expects: root, element of the kind, and the device
// as that element's first child.
void SaveDeviceFile(const std::string& path, const TDevice& d, DeviceFileKind kind, char sep) {
  XmlDocument doc;
  doc.Root().SetName(kDeviceRoot);
  WriteDeviceXML(d, doc.Root().Add(KindElement(kind)), true, sep);
  doc.SaveToFile(path);
}

bool ReadDeviceFile(const std::string& path, TDevice& device, DeviceFileKind kind) {
  // Opened before loading so that it spans the whole read. It is committed on both normal returns
  // and not when an exception leaves the function.
  ReaderJournal journal;
  XmlDocument doc;
  doc.LoadFromFile(path);
  // A copy of the caller's device, not a new one, so that whatever the file lacks keeps its
  // present value, such as the identifier and the loss fractions.
  TDevice scratch = device;
  bool found = false;
  for (size_t i = 0; i < doc.Root().ChildCount(); ++i) {
    const XmlElement& c = doc.Root().Child(i);
    if (!c.NameIs(KindElement(kind))) continue;
    // Guards Child(0) below. An empty element is reported and skipped, and a later element of the
    // same kind can still supply the device.
    if (c.ChildCount() == 0) {
      ReportDataFile(DeviceText(device),
                     Subst(zt("Das Element %1 enthält kein Bauteil und wird übergangen."), {c.Location()}));
      continue;
    }
    // The false keeps the device's own ID, the true selects device file mode. Should there be
    // several matching elements, each is read over the one before, so the curves of the last
    // remain.
    ReadDeviceXML(scratch, c.Child(0), false, true);
    found = true;
  }
  // The caller's device has not been touched at this point, so false means both that nothing was
  // found and that nothing changed.
  if (!found) {
    journal.Commit();  // the file was read; it holds no device of this kind
    return false;
  }
  // Both checks precede the refit, which should not get rows of unequal length or values that are
  // not finite.
  ValidateDeviceValues(scratch);
  ValidateDeviceCurves(scratch);
  // The kind of file asked for chooses the fit, not the DeviceType read from it; a MOSFET loaded
  // as an IGBT file is fitted as a switch all the same.
  RefitAndSortDevice(scratch, kind == DeviceFileKind::IGBT ? DeviceIGBT : DeviceDiode);
  device = std::move(scratch);
  journal.Commit();
  return true;
}

// Replaces single curve families and leaves the rest of the device alone. An IGBT takes
// conduction, switch-on and switch-off losses, a diode conduction and recovery losses; other
// elements are ignored.
void ImportLossExport(const std::string& path, TDevice& device, DeviceFileKind kind) {
  ReaderJournal journal;
  XmlDocument doc;
  doc.LoadFromFile(path);
  TDevice scratch = device;
  const bool igbt = kind == DeviceFileKind::IGBT;
  for (size_t i = 0; i < doc.Root().ChildCount(); ++i) {
    const XmlElement& c = doc.Root().Child(i);
    const std::string n = LowerName(c.Name());
    if (n == "conductionlosses") {
      // Emptied only when its element is present, so families absent from the export keep their
      // curves. If one occurs twice, the second replaces the first.
      scratch.ConductionLosses.clear();
      ReadConductionLossesXML(scratch, c);
    } else if (igbt && n == "switchonlosses") {
      scratch.SwitchingOnLosses.clear();
      ReadSwitchOnLossesXML(scratch, c);
    } else if (igbt && n == "switchofflosses") {
      scratch.SwitchingOffLosses.clear();
      ReadSwitchOffLossesXML(scratch, c);
    } else if (!igbt && n == "switchreclosses") {
      scratch.SwitchingRecLosses.clear();
      ReadSwitchRecLossesXML(scratch, c);
    }
  }
  // Checks all families of the device, so an error in curves it held before the import also stops
  // it. ValidateDeviceValues is not called, as the import changes none of the values it tests.
  ValidateDeviceCurves(scratch);
  // Also runs if no family matched; the existing curves are then fitted and sorted again.
  RefitAndSortDevice(scratch, igbt ? DeviceIGBT : DeviceDiode);
  device = std::move(scratch);
  journal.Commit();
}
