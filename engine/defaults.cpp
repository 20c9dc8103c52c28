/*
 * Builds fresh records in memory: each function fills a local object, gives it a new GUID and
 * returns it by value. Nothing is added to a list here, so the caller decides where the record
 * goes. Display texts pass through zt when the record is made and are stored as the result;
 * identifiers, equations and variable names are stored untouched.
 */
#include "engine/defaults.h"

#include <numbers>

#include "platform/translation.h"

TDevice NewDevice(uint8_t deviceType) {
  TDevice d;
  d.ID = Guid::New();
  d.DeviceType = deviceType;
  d.NumberOfParallelChipsPerModule = 1;
  d.lossmultiplicator = 1;
  d.MaxJunctionTemperature = 150;
  d.X = 39;
  d.Y = 39;
  switch (deviceType) {
    case DeviceIGBT:
    case DeviceMOSFET:
      d.Name = zt(deviceType == DeviceIGBT ? "Neuer Schalter" : "Neuer MOSFET");
      d.Manufacturer = zt("Neuer Hersteller");
      d.Identifier = "S?";
      d.GateOnResistor = 5.0;
      d.GateOffResistor = 5.0;
      break;
    case DeviceDiode:
      d.Name = zt("Neue Diode");
      d.Manufacturer = zt("Neuer Hersteller");
      d.Identifier = "D?";
      d.GateRecResistor = 5.0;
      d.dIfdt = 6e8;
      break;
    case DeviceResistor:
      d.Name = zt("Neuer Widerstand");
      d.Identifier = "R?";
      d.ResistorLosses.Length = 1.0;
      // Must not be zero, because CalcResistance throws CalcError for a zero area.
      d.ResistorLosses.Area = 1.5;
      d.ResistorLosses.Rho = 0.01678;
      d.ResistorLosses.Coefficient = 0.0039;
      d.ResistorLosses.Temperature = 20;
      d.ResistorLosses.UseACLossEstimation = false;
      d.ResistorLosses.PercentOfDCLosses = 20;
      break;
    // An unknown type keeps the common values set above and still receives the thermal terms
    // below.
    default: break;
  }
  // Four Foster terms with r and tau of equal length. With tau = 0 the product f * tau is 0, so
  // CalcPeriodicZth skips them until real values are entered.
  if (deviceType != DeviceResistor) {
    d.Zth_r.assign(4, 0.0);
    d.Zth_tau.assign(4, 0.0);
  }
  return d;
}

TLossFraction NewLossFraction() {
  TLossFraction f;
  f.ID = Guid::New();
  f.Description = zt("Neuer Verlustanteil");
  f.TypeOfModulation = 2;
  f.TypeOfGating = 0;
  f.DeviceCurrentType = 4;
  f.DeviceCurrentOwnEquation = "10*sin(2*pi*50*t)";
  f.DeviceCurrentUseOwnDCEquation = false;
  // Swings between 0.2 and 1.0 (0.6 - 0.4 and 0.6 + 0.4), so it stays within the range of a duty
  // cycle.
  f.DeviceCurrentOwnDCEquation = "0.6+0.4*sin(2*pi*150*t)";
  f.DeviceCurrentScale = 1;
  f.DeviceCurrentOffset = 0;
  f.DutyCycleScale = 1;
  f.DutyCycleOffset = 0;
  f.UseLevelNumber = 1;
  f.UseDCDCNumber = 0;
  f.AboveOneToZero = true;
  f.CalcConductionLosses = true;
  f.ScaleConductionLosses = 1;
  f.CalcSwitchingOnLosses = true;
  f.CalcSwitchingOffLosses = true;
  f.CalcSwitchingRecLosses = true;
  f.SwitchingVoltage = "Uin";
  f.SwitchingFrequency = "fsw_ac";
  f.CurrentRipple = "rac";
  f.ScaleSwitchingOnLosses = 1;
  f.ScaleSwitchingOffLosses = 1;
  f.ScaleSwitchingRecLosses = 1;
  f.UseRth1 = f.UseRth2 = f.UseRth3 = true;
  f.UseZth = false;
  f.ScaleRth1 = f.ScaleRth2 = f.ScaleRth3 = true;
  f.ScaleZth = false;
  f.IntegrationBorderL = 0;
  f.IntegrationBorderR = std::numbers::pi;
  return f;
}

// The electrical fields are text, so a name such as Pac and a number such as 800 fit the same kind
// of field. Ldc is written with a decimal comma, which a conversion to a number has to accept.
TDCDC NewDCDCStage() {
  TDCDC s;
  s.ID = Guid::New();
  s.Description = zt("Neu");
  s.DCDCType = "Boost";
  s.Pdc = "Pac";
  s.Uin = "Uin";
  s.Uout = "800";
  s.fsw_dc = "3000";
  s.Ldc = "0,000160";
  return s;
}
