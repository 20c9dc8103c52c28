// zephalon-driver: loads a project and calculates one of its presets without
// a window, for tests, benchmarks and scripts.
//
//   zephalon-driver calc FILE.zpj [--preset N]
//   zephalon-driver eta FILE.zpj [--preset N]
//   zephalon-driver device [--diode] FILE (.zpg, .zpw or a PLECS .xml)
//
// calc prints one JSON document with the total loss, the devices' results, the
// result rows and the reports of the calculation (the reports of reading the
// file go to standard error, one line each); eta the European and CEC
// weighted efficiencies in percent; device the device as its editor reads the
// file (a PLECS file as the IGBT editor imports it, with --diode as the
// diode editor does), in SI units. Exit status:
// 0 done, 1 the file cannot be
// read, 2 bad arguments (also a preset number outside the list), 3 the
// calculation failed.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>
#include <cmath>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "datafiles/devicexml.h"
#include "datafiles/plecsfile.h"
#include "datafiles/projectfile.h"
#include "engine/defaults.h"
#include "engine/efficiency.h"
#include "engine/losses.h"
#include "engine/state.h"
#include "platform/format.h"

namespace {

constexpr int kDone = 0, kUnreadable = 1, kBadArguments = 2, kCalcFailed = 3;

const char* const kUsage =
    "usage: zephalon-driver calc FILE.zpj [--preset N]\n"
    "       zephalon-driver eta FILE.zpj [--preset N]\n"
    "       zephalon-driver device [--diode] FILE.zpg|FILE.zpw|FILE.xml\n"
    "  calculates preset N (0-based, default 0) of the project and prints the\n"
    "  losses (calc) or the European and CEC efficiencies in percent (eta) as JSON\n";

// JSON string with the escapes the format requires; UTF-8 passes through.
std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// 17 significant digits, independent of any locale.
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  return std::string(buf, r.ptr);
}

std::string Json(const TCircuitData& preset, double total) {
  const EngineState& e = Engine();
  std::string j = "{\"preset\": " + Quoted(preset.Description) + ", \"total\": " + Number(total);
  j += ", \"devices\": [";
  for (size_t i = 0; i < e.Devices.size(); ++i) {
    const TDevice& d = e.Devices[i];
    j += i ? ", " : "";
    j += "{\"id\": " + Quoted(d.ID.ToString()) + ", \"name\": " + Quoted(d.Name) +
         ", \"type\": " + FormatInt(d.DeviceType) + ", \"conduction\": " + Number(d.ConductionLossValue) +
         ", \"switchOn\": " + Number(d.SwitchOnLossValue) + ", \"switchOff\": " + Number(d.SwitchOffLossValue) +
         ", \"recovery\": " + Number(d.SwitchRecLossValue) +
         ", \"junctionTemperature\": " + Number(d.CalculatedJunctionTemperature) + "}";
  }
  j += "], \"rows\": [";
  for (size_t i = 0; i < e.DeviceLosses.size(); ++i) {
    const TDeviceLosses& r = e.DeviceLosses[i];
    j += i ? ", " : "";
    j += "{\"deviceId\": " + Quoted(r.DeviceID.ToString()) +
         ", \"lossFractionId\": " + Quoted(r.LossFractionID.ToString()) +
         ", \"lossFraction\": " + Quoted(r.LossFractionName) + ", \"conduction\": " + Number(r.ConductionLosses) +
         ", \"switchOn\": " + Number(r.SwitchOnLosses) + ", \"switchOff\": " + Number(r.SwitchOffLosses) +
         ", \"recovery\": " + Number(r.SwitchRecLosses) + ", \"lossMultiplier\": " + FormatInt(r.LossMultiplicator) +
         "}";
  }
  j += "], \"reports\": [";
  for (size_t i = 0; i < e.Reports.size(); ++i) {
    const TReport& r = e.Reports[i];
    j += i ? ", " : "";
    j += "{\"kind\": " + FormatInt(r.MessageType) + ", \"message\": " + Quoted(r.Messagetext) +
         ", \"device\": " + Quoted(r.Device) + ", \"lossFraction\": " + Quoted(r.LossFraction) + "}";
  }
  return j + "]}\n";
}

// A report on one line: kind, device, message; line breaks become blanks.
std::string ReportLine(const TReport& r) {
  std::string line = "report " + FormatInt(r.MessageType) + ": ";
  if (!r.Device.empty()) line += r.Device + ": ";
  line += r.Messagetext;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

struct Arguments {
  std::string command, file;
  long long preset = 0;
  bool diode = false;
};

std::optional<Arguments> Parse(int argc, char** argv) {
  Arguments a;
  bool presetSeen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--preset") {
      if (presetSeen || i + 1 >= argc) return std::nullopt;
      const auto n = ParseInt(argv[++i]);
      if (!n) return std::nullopt;
      a.preset = *n;
      presetSeen = true;
    } else if (arg == "--diode") {
      if (a.diode) return std::nullopt;
      a.diode = true;
    } else if (a.command.empty()) {
      a.command = arg;
    } else if (a.file.empty()) {
      a.file = arg;
    } else {
      return std::nullopt;
    }
  }
  if ((a.command != "calc" && a.command != "eta" && a.command != "device") || a.file.empty()) return std::nullopt;
  if (a.command == "device" && presetSeen) return std::nullopt;
  if (a.command != "device" && a.diode) return std::nullopt;
  return a;
}

// ---- device

std::string Points(const std::vector<double>& x, const std::vector<double>& y) {
  std::string j = "[";
  for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    j += (i ? ", [" : "[") + Number(x[i]) + ", " + Number(y[i]) + "]";
  return j + "]";
}

std::string Coefficients(const TCoefficients& c) {
  return "{\"alpha\": " + Number(c.Alpha) + ", \"beta\": " + Number(c.Beta) + ", \"gamma\": " + Number(c.Gamma) + "}";
}

template <class R, class F>
std::string List(const std::vector<R>& records, F item) {
  std::string j = "[";
  for (size_t i = 0; i < records.size(); ++i) j += (i ? ", " : "") + item(records[i]);
  return j + "]";
}

// One set of a family over current: its rows, one per sub-set key.
template <class R, class K>
std::string Rows(const R& r, const std::vector<K>& keys, const char* keyName,
                 const std::vector<std::vector<double>>& x, const std::vector<std::vector<double>>& y) {
  std::string j = "[";
  for (size_t i = 0; i < keys.size(); ++i) {
    static const std::vector<double> none;
    j += (i ? ", " : "") + std::string("{\"") + keyName + "\": " + Number(keys[i]) +
         ", \"points\": " + Points(i < x.size() ? x[i] : none, i < y.size() ? y[i] : none) +
         ", \"coefficients\": " + Coefficients(i < r.Coefficients.size() ? r.Coefficients[i] : TCoefficients{}) + "}";
  }
  return j + "]";
}

std::string DeviceJson(const TDevice& d) {
  std::string j = "{\"type\": " + FormatInt(d.DeviceType) + ", \"name\": " + Quoted(d.Name) +
                  ", \"manufacturer\": " + Quoted(d.Manufacturer) + ", \"identifier\": " + Quoted(d.Identifier) +
                  ", \"chipsPerModule\": " + FormatInt(d.NumberOfParallelChipsPerModule) + ", \"rth\": [" +
                  Number(d.Rth1) + ", " + Number(d.Rth2) + ", " + Number(d.Rth3) + "], \"foster\": [";
  for (size_t i = 0; i < std::min(d.Zth_r.size(), d.Zth_tau.size()); ++i)
    j += (i ? ", " : "") + std::string("{\"r\": ") + Number(d.Zth_r[i]) + ", \"tau\": " + Number(d.Zth_tau[i]) + "}";
  j += "], \"conductionMethod\": " + FormatInt(d.ConductionLossTrendlineMethod) + ", \"families\": {";
  j += "\"conduction\": " + List(d.ConductionLosses, [](const TConductionLosses& r) {
         return "{\"temperature\": " + FormatInt(r.Temperature) + ", \"gateVoltage\": " + Number(r.GateVoltage) +
                ", \"points\": " + Points(r.Currents, r.VoltageDrops) +
                ", \"coefficients\": " + Coefficients(r.Coefficients) + "}";
       });
  j += ", \"switchOn\": " + List(d.SwitchingOnLosses, [](const TSwitchingOnLosses& r) {
         return "{\"temperature\": " + FormatInt(r.Temperature) + ", \"gateResistor\": " + Number(r.GateOnResistor) +
                ", \"rows\": " + Rows(r, r.Voltages, "voltage", r.Currents, r.Eon) + "}";
       });
  j += ", \"switchOff\": " + List(d.SwitchingOffLosses, [](const TSwitchingOffLosses& r) {
         return "{\"temperature\": " + FormatInt(r.Temperature) + ", \"gateResistor\": " + Number(r.GateOffResistor) +
                ", \"rows\": " + Rows(r, r.Voltages, "voltage", r.Currents, r.Eoff) + "}";
       });
  auto rg = [](const auto& r, const std::vector<double>& e) {
    return "{\"temperature\": " + FormatInt(r.Temperature) + ", \"voltage\": " + FormatInt(r.Voltage) +
           ", \"current\": " + FormatInt(r.Current) + ", \"points\": " + Points(r.Resistors, e) +
           ", \"coefficients\": " + Coefficients(r.Coefficients) + "}";
  };
  j += ", \"switchOnRg\": " + List(d.SwitchingOnRgLosses, [&](const TSwitchingOnRgLosses& r) { return rg(r, r.Eon); });
  j += ", \"switchOffRg\": " + List(d.SwitchingOffRgLosses, [&](const TSwitchingOffRgLosses& r) { return rg(r, r.Eoff); });
  j += ", \"recovery\": " + List(d.SwitchingRecLosses, [](const TSwitchingRecLosses& r) {
         return "{\"temperature\": " + FormatInt(r.Temperature) + ", \"gateResistor\": " + Number(r.GateOnResistor) +
                ", \"rows\": " + Rows(r, r.Voltages, "voltage", r.Currents, r.Erec) + "}";
       });
  j += ", \"recoveryRg\": " + List(d.SwitchingRecRgLosses, [&](const TSwitchingRecRgLosses& r) { return rg(r, r.Erec); });
  j += ", \"reverseRecoveryCharge\": " + List(d.SwitchingReverseRecoveryCharges, [](const TSwitchingReverseRecoveryCharges& r) {
         return "{\"temperature\": " + FormatInt(r.Temperature) + ", \"voltage\": " + FormatInt(r.Voltage) +
                ", \"rows\": " + Rows(r, r.Currents, "current", r.dIfdt, r.Qrr) + "}";
       });
  return j + "}}\n";
}

bool EndsWith(std::string s, std::string_view end) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Reads a device file as the editors do; throws with the reason on a refusal.
// With `asDiode` a PLECS file is read as the diode editor imports it.
TDevice ReadDevice(const std::string& file, bool asDiode) {
  if (EndsWith(file, ".xml")) {
    TDevice d = NewDevice(asDiode ? DeviceDiode : DeviceIGBT);
    if (asDiode)
      ImportPLECSDiodeFile(file, d);
    else
      ImportPLECSFile(file, d);
    return d;
  }
  const bool diode = EndsWith(file, ".zpw");
  TDevice d = NewDevice(diode ? DeviceDiode : DeviceIGBT);
  if (!ReadDeviceFile(file, d, diode ? DeviceFileKind::Diode : DeviceFileKind::IGBT))
    throw std::runtime_error(diode ? "the file holds no diode" : "the file holds no switch");
  if (d.DeviceType != (diode ? DeviceDiode : DeviceIGBT))
    throw std::runtime_error("the file's device type is " + FormatInt(d.DeviceType));
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = Parse(argc, argv);
  if (!args) {
    std::cerr << kUsage;
    return kBadArguments;
  }
  if (args->command == "device") {
    std::string out;
    try {
      out = DeviceJson(ReadDevice(args->file, args->diode));
    } catch (const std::exception& e) {
      std::cerr << "zephalon-driver: cannot read " << args->file << ": " << e.what() << "\n";
      return kUnreadable;
    }
    std::cout << out;
    return std::cout.good() ? kDone : kCalcFailed;
  }
  try {
    OpenProjectFile(args->file);
  } catch (const std::exception& e) {
    std::cerr << "zephalon-driver: cannot read " << args->file << ": " << e.what() << "\n";
    return kUnreadable;
  }
  EngineState& state = Engine();
  if (args->preset < 0 || args->preset >= static_cast<long long>(state.CircuitData.size())) {
    std::cerr << "zephalon-driver: the project has no preset " << args->preset << " (it has "
              << state.CircuitData.size() << ")\n";
    return kBadArguments;
  }
  TCircuitData& preset = state.CircuitData[static_cast<size_t>(args->preset)];
  // What reading the file reported goes to standard error, one line each, so a
  // script sees what the reader corrected; as the main window does before a
  // calculation, the JSON then holds the calculation's own reports only.
  for (const TReport& r : state.Reports) std::cerr << "zephalon-driver: " << ReportLine(r) << "\n";
  state.Reports.clear();
  std::string out;
  try {
    if (args->command == "eta") {
      const std::optional<double> euro = CalcEuroEta(preset), cec = CalcCecEta(preset);
      if (!euro || !cec) throw std::runtime_error("cancelled");
      out = "{\"euro\": " + Number(*euro) + ", \"cec\": " + Number(*cec) + "}\n";
    } else {
      out = Json(preset, CalcSystemLosses(preset));
    }
  } catch (const std::exception& e) {
    std::cerr << "zephalon-driver: calculation failed: " << e.what() << "\n";
    return kCalcFailed;
  }
  std::cout << out;
  return std::cout.good() ? kDone : kCalcFailed;
}
