/*
 * Converts commands and loss records between structs and packed little-endian bytes. The list
 * functions check or allocate the total size and call the single-record functions at multiples of
 * the record size; those write or read at fixed offsets without bounds checks, so callers must
 * supply a full record. Encoder and decoder offsets have to change together.
 */
#include "platform/remote/protocol.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/cp1252.h"

namespace {
void PutU32(uint8_t* p, uint32_t v) {
  // Shifting makes the result independent of the host's byte order: 0x01020304 is written as 04 03
  // 02 01.
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void PutF64(uint8_t* p, double v) {
  // Carries the bit pattern of the double, so no precision is lost on the way.
  const auto u = std::bit_cast<uint64_t>(v);
  for (int k = 0; k < 8; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}
double GetF64(const uint8_t* p) {
  uint64_t u = 0;
  for (int k = 0; k < 8; ++k) u |= uint64_t(p[k]) << (8 * k);
  return std::bit_cast<double>(u);
}
void PutGuid(uint8_t* p, const Guid& g) {
  const auto b = g.ToBytes();
  std::memcpy(p, b.data(), b.size());
}
}  // namespace

void EncodeShortString(std::string_view utf8, uint8_t* out) {
  std::string s = Utf8ToWindows1252(utf8);
  // Cut after the conversion, where each character is one byte, so a 40-character text keeps its
  // first 32 and no UTF-8 sequence is split.
  const size_t n = std::min(s.size(), kZPShortStringSize - 1);
  // Clears the whole field first, so no old buffer content follows a short text.
  std::memset(out, 0, kZPShortStringSize);
  out[0] = static_cast<uint8_t>(n);
  std::memcpy(out + 1, s.data(), n);
}

std::string DecodeShortString(const uint8_t* in) {
  // Keeps the read inside the 33-byte field: a length byte of 200 counts as 32.
  const size_t n = std::min<size_t>(in[0], kZPShortStringSize - 1);
  return Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(in + 1), n));
}

void EncodeZPCommand(const TZPCommand& c, uint8_t* out) {
  PutU32(out, static_cast<uint32_t>(c.Command));
  PutGuid(out + 4, c.ID);
  PutF64(out + 20, c.Value);
}

TZPCommand DecodeZPCommand(const uint8_t* in) {
  TZPCommand c;
  c.Command = static_cast<int32_t>(GetU32(in));
  c.ID = Guid::FromBytes(in + 4);
  c.Value = GetF64(in + 20);
  return c;
}

std::vector<uint8_t> EncodeZPCommands(std::span<const TZPCommand> commands) {
  std::vector<uint8_t> out(commands.size() * kZPCommandSize);
  for (size_t i = 0; i < commands.size(); ++i) EncodeZPCommand(commands[i], out.data() + i * kZPCommandSize);
  return out;
}

std::optional<std::vector<TZPCommand>> DecodeZPCommands(std::span<const uint8_t> bytes) {
  // Empty input passes and gives an empty list, 56 bytes give two commands, and 30 bytes are
  // refused.
  if (bytes.size() % kZPCommandSize != 0) return std::nullopt;
  std::vector<TZPCommand> out;
  out.reserve(bytes.size() / kZPCommandSize);
  for (size_t off = 0; off < bytes.size(); off += kZPCommandSize) out.push_back(DecodeZPCommand(bytes.data() + off));
  return out;
}

void EncodeZPLosses(const TZPLosses& r, uint8_t* out) {
  PutGuid(out, r.DeviceID);
  PutU32(out + 16, static_cast<uint32_t>(r.DeviceType));
  // Each text takes 33 bytes, hence 20, 53, 86 and then 119 for the first double. Five doubles of
  // 8 bytes end at 159, the record size.
  EncodeShortString(r.DeviceName, out + 20);
  EncodeShortString(r.DeviceManufacturer, out + 53);
  EncodeShortString(r.DeviceIdentifier, out + 86);
  PutF64(out + 119, r.ConductionLosses);
  PutF64(out + 127, r.SwitchOnLosses);
  PutF64(out + 135, r.SwitchOffLosses);
  PutF64(out + 143, r.SwitchRecLosses);
  PutF64(out + 151, r.JunctionTemperature);
}

TZPLosses DecodeZPLosses(const uint8_t* in) {
  TZPLosses r;
  r.DeviceID = Guid::FromBytes(in);
  r.DeviceType = static_cast<int32_t>(GetU32(in + 16));
  r.DeviceName = DecodeShortString(in + 20);
  r.DeviceManufacturer = DecodeShortString(in + 53);
  r.DeviceIdentifier = DecodeShortString(in + 86);
  r.ConductionLosses = GetF64(in + 119);
  r.SwitchOnLosses = GetF64(in + 127);
  r.SwitchOffLosses = GetF64(in + 135);
  r.SwitchRecLosses = GetF64(in + 143);
  r.JunctionTemperature = GetF64(in + 151);
  return r;
}

std::vector<uint8_t> EncodeZPLossesList(std::span<const TZPLosses> records) {
  std::vector<uint8_t> out(records.size() * kZPLossesSize);
  for (size_t i = 0; i < records.size(); ++i) EncodeZPLosses(records[i], out.data() + i * kZPLossesSize);
  return out;
}

std::optional<std::vector<TZPLosses>> DecodeZPLossesList(std::span<const uint8_t> bytes) {
  // This check guarantees that the last record read below is complete; 318 bytes give two records.
  if (bytes.size() % kZPLossesSize != 0) return std::nullopt;
  std::vector<TZPLosses> out;
  out.reserve(bytes.size() / kZPLossesSize);
  for (size_t off = 0; off < bytes.size(); off += kZPLossesSize) out.push_back(DecodeZPLosses(bytes.data() + off));
  return out;
}
