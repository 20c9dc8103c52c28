#pragma once
// 16-byte identifier with the Windows memory layout: Data1-Data3 are stored
// little-endian on the wire; the text form is upper case, 8-4-4-4-12.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Guid {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};

  static Guid New();  // random (version 4)
  // Accepts the 36-character form with or without surrounding braces.
  static std::optional<Guid> Parse(std::string_view text);

  std::string ToString() const;        // without braces
  std::string ToBracedString() const;  // "{...}"
  bool IsNull() const;

  // 16 bytes in the Windows layout: Data1, Data2, Data3 little-endian, then Data4.
  std::array<uint8_t, 16> ToBytes() const;
  static Guid FromBytes(const uint8_t* bytes16);

  friend bool operator==(const Guid&, const Guid&) = default;
  friend auto operator<=>(const Guid&, const Guid&) = default;
};

template <>
struct std::hash<Guid> {
  size_t operator()(const Guid& g) const noexcept {
    auto b = g.ToBytes();
    uint64_t h = 1469598103934665603ull;
    for (uint8_t c : b) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
