/*
 * Creates, parses and formats 16-byte identifiers. Text shows Data1 to Data3 most significant
 * digit first, while the byte form holds them little-endian, so Parse assembles the fields itself
 * instead of calling FromBytes. New fills random bytes through FromBytes, and ToBytes is its exact
 * inverse.
 */
#include "platform/guid.h"

#include <random>

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Guid Guid::New() {
  // Each thread seeds its own generator on its first call, so New needs no lock.
  thread_local std::mt19937_64 gen([] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }());
  uint8_t b[16];
  for (int i = 0; i < 16; i += 8) {
    uint64_t r = gen();
    for (int k = 0; k < 8; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  Guid g = FromBytes(b);
  // Fixes the top hex digit of Data3 at 4 and keeps the other twelve bits: 0xABCD becomes 0x4BCD.
  g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
  // The top two bits become binary 10, so 0xFF turns into 0xBF.
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

std::optional<Guid> Guid::Parse(std::string_view t) {
  // Braces are removed only as a pair; a single one leaves 37 characters and fails the next test.
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36) return std::nullopt;
  uint8_t raw[16];
  int n = 0;
  for (size_t i = 0; i < 36;) {
    // Every group has an even number of digits, so a pair starting here never straddles a hyphen
    // and i + 1 stays within the 36 characters.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (t[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    int hi = HexValue(t[i]), lo = HexValue(t[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    raw[n++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  Guid g;
  g.Data1 = (uint32_t(raw[0]) << 24) | (uint32_t(raw[1]) << 16) | (uint32_t(raw[2]) << 8) | raw[3];
  g.Data2 = static_cast<uint16_t>((raw[4] << 8) | raw[5]);
  g.Data3 = static_cast<uint16_t>((raw[6] << 8) | raw[7]);
  for (int k = 0; k < 8; ++k) g.Data4[k] = raw[8 + k];
  return g;
}

std::string Guid::ToString() const {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  s.reserve(36);
  // Writes a fixed number of digits, keeping leading zeros: 0x1A with four nibbles gives 001A.
  auto put = [&](uint64_t v, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) s.push_back(hex[(v >> (4 * i)) & 0xF]);
  };
  put(Data1, 8);
  s.push_back('-');
  put(Data2, 4);
  s.push_back('-');
  put(Data3, 4);
  s.push_back('-');
  put(Data4[0], 2);
  put(Data4[1], 2);
  s.push_back('-');
  for (int k = 2; k < 8; ++k) put(Data4[k], 2);
  return s;
}

std::string Guid::ToBracedString() const { return "{" + ToString() + "}"; }

bool Guid::IsNull() const { return *this == Guid{}; }

std::array<uint8_t, 16> Guid::ToBytes() const {
  std::array<uint8_t, 16> b{};
  for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(Data1 >> (8 * k));
  b[4] = static_cast<uint8_t>(Data2);
  b[5] = static_cast<uint8_t>(Data2 >> 8);
  b[6] = static_cast<uint8_t>(Data3);
  b[7] = static_cast<uint8_t>(Data3 >> 8);
  for (int k = 0; k < 8; ++k) b[8 + k] = Data4[k];
  return b;
}

Guid Guid::FromBytes(const uint8_t* b) {
  Guid g;
  g.Data1 = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  g.Data2 = static_cast<uint16_t>(b[4] | (b[5] << 8));
  g.Data3 = static_cast<uint16_t>(b[6] | (b[7] << 8));
  for (int k = 0; k < 8; ++k) g.Data4[k] = b[8 + k];
  return g;
}
