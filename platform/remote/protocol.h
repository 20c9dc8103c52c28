#pragma once
// Records of the remote-control protocol between the program's TCP server and
// the client library. On the wire every number is little-endian, records are
// packed and an array of records is the records back to back. Standard C++ only,
// so the server and the client library build the same code.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guid.h"

inline constexpr size_t kZPCommandSize = 28;
inline constexpr size_t kZPLossesSize = 159;
inline constexpr size_t kZPShortStringSize = 33;  // length byte and 32 characters

enum ZPCommandCode : int32_t {
  cmdUin = 1,                   // DC input voltage, V
  cmdIinMax = 2,                // maximum input current, A
  cmdUoutrms = 3,               // grid RMS voltage, V
  cmdPout = 4,                  // AC output power, kW
  cmdHeatsinkTemp = 5,          // heatsink temperature, °C
  cmdCosphi = 6,                // power factor, negative: capacitive
  cmdGridFrequency = 7,         // grid frequency, Hz
  cmdJunctionTemperature = 8,   // junction temperature of device ID, °C
  cmdCalculate = 255,           // calculate the selected preset and answer
};

// One request command: Command at 0 (int32), ID at 4 (16-byte GUID), Value at 20 (double).
struct TZPCommand {
  int32_t Command = 0;
  Guid ID;
  double Value = 0;

  friend bool operator==(const TZPCommand&, const TZPCommand&) = default;
};

// One device of an answer. The three texts are UTF-8 here and Windows-1252
// short strings on the wire, cut to 32 characters.
struct TZPLosses {
  Guid DeviceID;                   // 0
  int32_t DeviceType = 0;          // 16
  std::string DeviceName;          // 20
  std::string DeviceManufacturer;  // 53
  std::string DeviceIdentifier;    // 86
  double ConductionLosses = 0;     // 119, W
  double SwitchOnLosses = 0;       // 127, W
  double SwitchOffLosses = 0;      // 135, W
  double SwitchRecLosses = 0;      // 143, W
  double JunctionTemperature = 0;  // 151, °C

  friend bool operator==(const TZPLosses&, const TZPLosses&) = default;
};

// Short string: one length byte (0..32), the Windows-1252 characters, zeros after.
void EncodeShortString(std::string_view utf8, uint8_t* out33);
// A length byte above 32 is read as 32.
std::string DecodeShortString(const uint8_t* in33);

void EncodeZPCommand(const TZPCommand& command, uint8_t* out28);
TZPCommand DecodeZPCommand(const uint8_t* in28);
std::vector<uint8_t> EncodeZPCommands(std::span<const TZPCommand> commands);
// nullopt when the size is not a whole number of records.
std::optional<std::vector<TZPCommand>> DecodeZPCommands(std::span<const uint8_t> bytes);

void EncodeZPLosses(const TZPLosses& losses, uint8_t* out159);
TZPLosses DecodeZPLosses(const uint8_t* in159);
std::vector<uint8_t> EncodeZPLossesList(std::span<const TZPLosses> records);
// nullopt when the size is not a whole number of records.
std::optional<std::vector<TZPLosses>> DecodeZPLossesList(std::span<const uint8_t> bytes);
