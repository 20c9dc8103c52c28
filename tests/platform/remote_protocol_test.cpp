/*
 * Pins the wire form of the remote records to bytes written by hand, so that an encoder and a
 * decoder wrong in the same way cannot agree unnoticed. The helpers turn hex text into bytes and
 * lay them into a zeroed record; the tests compare in both directions, first for single records,
 * then for lists. A command takes 28 bytes and a losses record 159, both packed without gaps and
 * with the low byte first. Strings travel as Windows-1252 in fixed fields, which the last tests
 * cover down to odd input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/remote/protocol.h"

namespace {
// Blanks only group the digits and are skipped. Each byte needs both its digits, since the loop
// always moves on by two.
std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// Writes hand-written bytes at an offset of a record.
void Put(std::vector<uint8_t>& rec, size_t offset, const char* hex) {
  auto b = Hex(hex);
  ASSERT_LE(offset + b.size(), rec.size());
  std::memcpy(rec.data() + offset, b.data(), b.size());
}

// Length byte first, then the characters. The rest of the field keeps the zeros the record was
// filled with, which is the padding the encoder has to produce.
void PutText(std::vector<uint8_t>& rec, size_t offset, const std::string& bytes) {
  rec[offset] = static_cast<uint8_t>(bytes.size());
  std::memcpy(rec.data() + offset + 1, bytes.data(), bytes.size());
}

const Guid kGuid = *Guid::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");
// The first three groups of the GUID are stored low byte first, 00112233 as 33 22 11 00, while the
// last eight bytes keep their written order.
const char* kGuidBytes = "33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF";
}  // namespace

TEST(ZPCommandCodec, MatchesHandWrittenBytes) {
  // Layout: 4 bytes command, 16 bytes GUID, 8 bytes double. 400.0 is 4079000000000000 in hex and
  // so ends in 79 40; the command -2 shows that the number is signed.
  struct Case {
    TZPCommand command;
    const char* bytes;
  } cases[] = {
      {{cmdUin, Guid{}, 400.0},
       "01 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 79 40"},
      {{cmdCosphi, Guid{}, -0.95},
       "06 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  66 66 66 66 66 66 EE BF"},
      {{cmdJunctionTemperature, kGuid, 125.5},
       "08 00 00 00  33 22 11 00 55 44 77 66 88 99 AA BB CC DD EE FF  00 00 00 00 00 60 5F 40"},
      {{cmdCalculate, Guid{}, 0.0},
       "FF 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"},
      {{-2, Guid{}, 1.0},
       "FE FF FF FF  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  00 00 00 00 00 00 F0 3F"},
  };
  for (const auto& c : cases) {
    const auto expect = Hex(c.bytes);
    ASSERT_EQ(expect.size(), kZPCommandSize);
    // Filled with a pattern, so a byte the encoder forgets to write shows up as AA.
    std::vector<uint8_t> out(kZPCommandSize, 0xAA);
    EncodeZPCommand(c.command, out.data());
    EXPECT_EQ(out, expect) << c.command.Command;
    EXPECT_EQ(DecodeZPCommand(expect.data()), c.command) << c.command.Command;
  }
}

TEST(ZPCommandCodec, ArraysAreRecordsBackToBack) {
  const TZPCommand cmds[] = {{cmdGridFrequency, Guid{}, 50.0}, {cmdJunctionTemperature, kGuid, 125.5},
                             {cmdCalculate, Guid{}, 0.0}};
  const auto bytes = EncodeZPCommands(cmds);
  ASSERT_EQ(bytes.size(), 84u);
  // The second record starts at 28 with its GUID at 32, the third at 56.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.begin() + 32), Hex("08 00 00 00"));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 48), Hex(kGuidBytes));
  EXPECT_EQ(bytes[56], 0xFF);

  auto back = DecodeZPCommands(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::vector<TZPCommand>(std::begin(cmds), std::end(cmds)));
  // Lengths that are no multiple of 28 are refused as a whole, with no partial list. Zero bytes
  // are a valid empty list.
  for (size_t n : {size_t(27), size_t(29), size_t(83)})
    EXPECT_FALSE(DecodeZPCommands(std::span(bytes.data(), n))) << n;
  EXPECT_EQ(DecodeZPCommands(std::span(bytes.data(), 0))->size(), 0u);
}

TEST(ZPLossesCodec, MatchesHandWrittenBytes) {
  TZPLosses r;
  r.DeviceID = kGuid;
  r.DeviceType = 3;
  r.DeviceName = "Diode 600V";
  r.DeviceManufacturer = "Müller & Söhne";
  r.DeviceIdentifier = "D1 – 30€";
  r.ConductionLosses = 1.0;
  r.SwitchOnLosses = 2.5;
  r.SwitchOffLosses = 0.25;
  r.SwitchRecLosses = -2.0;
  r.JunctionTemperature = 126.0;

  // Offsets add up without padding: GUID 0, type 16, three strings of 33 bytes at 20, 53 and 86,
  // then five doubles from 119 to the end at 159. Any alignment gap in the encoder would shift the
  // numbers.
  std::vector<uint8_t> expect(kZPLossesSize, 0);
  Put(expect, 0, kGuidBytes);
  Put(expect, 16, "03 00 00 00");
  PutText(expect, 20, "Diode 600V");
  PutText(expect, 53, "M\xFCller & S\xF6hne");
  PutText(expect, 86, "D1 \x96 30\x80");
  Put(expect, 119, "00 00 00 00 00 00 F0 3F");
  Put(expect, 127, "00 00 00 00 00 00 04 40");
  Put(expect, 135, "00 00 00 00 00 00 D0 3F");
  Put(expect, 143, "00 00 00 00 00 00 00 C0");
  Put(expect, 151, "00 00 00 00 00 80 5F 40");

  std::vector<uint8_t> out(kZPLossesSize, 0xAA);
  EncodeZPLosses(r, out.data());
  EXPECT_EQ(out, expect);
  EXPECT_EQ(DecodeZPLosses(expect.data()), r);
}

TEST(ZPLossesCodec, ThreeDevicesGive477BytesInOrder) {
  std::vector<TZPLosses> list(3);
  for (int i = 0; i < 3; ++i) {
    list[i].DeviceID = Guid::New();
    list[i].DeviceType = i == 2 ? 64 : 1;
    list[i].DeviceName = "T" + std::to_string(i);
    list[i].JunctionTemperature = 100.0 + i;
  }
  const auto bytes = EncodeZPLossesList(list);
  ASSERT_EQ(bytes.size(), 477u);
  for (int i = 0; i < 3; ++i) {
    const auto id = list[i].DeviceID.ToBytes();
    EXPECT_TRUE(std::equal(id.begin(), id.end(), bytes.begin() + 159 * i)) << i;
  }
  // The type of the third record, at 2 * 159 + 16 = 334. Its value differs from that of the other
  // two, so a mix-up would show.
  EXPECT_EQ(bytes[159 * 2 + 16], 64);
  auto back = DecodeZPLossesList(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, list);
  EXPECT_FALSE(DecodeZPLossesList(std::span(bytes.data(), 476)));
}

// The limit counts characters after conversion: 31 letters and two "é" are 35 bytes of UTF-8 but
// 33 characters, so one "é" is lost. A character missing from the code page becomes one "?", while
// invalid UTF-8 gives one "?" per byte.
TEST(ShortString, CutTo32Windows1252Characters) {
  struct Case {
    std::string in;       // UTF-8
    std::string wire;     // Windows-1252 bytes after the length byte
  } cases[] = {
      {"", ""},
      {std::string(32, 'a'), std::string(32, 'a')},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
      // two-byte UTF-8 characters count once each
      {std::string(31, 'a') + "éé", std::string(31, 'a') + "\xE9"},
      {"Ø 12 µs ±5 %", "\xD8 12 \xB5s \xB1" "5 %"},
      // no such character in the code page
      {"R → ∞ Ω", "R ? ? ?"},
      // bytes that are no UTF-8
      {"a\xFF" "b\xC3", "a?b?"},
      {"\xE0\x80\x80", "???"},  // overlong
  };
  for (const auto& c : cases) {
    uint8_t out[kZPShortStringSize];
    std::memset(out, 0xAA, sizeof out);
    EncodeShortString(c.in, out);
    EXPECT_EQ(out[0], c.wire.size()) << c.in;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), c.wire) << c.in;
    // Unused bytes must be zero, so that nothing left in the buffer is sent along.
    for (size_t k = 1 + c.wire.size(); k < kZPShortStringSize; ++k) EXPECT_EQ(out[k], 0) << c.in << " at " << k;
  }
}

TEST(ShortString, DecodeClampsLengthAndMapsCodePage) {
  uint8_t in[kZPShortStringSize];
  std::memset(in, 'x', sizeof in);
  // A length above the field's 32 characters is cut to 32, which keeps the read inside the record.
  in[0] = 200;
  EXPECT_EQ(DecodeShortString(in), std::string(32, 'x'));
  // 0x81 has no character in Windows-1252 and is passed on as U+0081.
  const uint8_t text[kZPShortStringSize] = {4, 0x80, 0x81, 0x9F, 0xFF};
  EXPECT_EQ(DecodeShortString(text), "€\xC2\x81Ÿÿ");
}

TEST(Windows1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Holds also for the bytes the code page leaves unassigned and for the zero byte, which must not
  // end the text.
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}
