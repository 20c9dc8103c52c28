/*
 * Tests number rounding with clamping, GUID conversion and translated text lookup. The rounding
 * and GUID tests stand alone and share no data. The translation test builds a catalogue in memory
 * with MakeMo, loads it and makes it active for zt, which reads that shared setting. It therefore
 * depends on no catalogue being active beforehand and clears the setting again before it ends.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/guid.h"
#include "platform/numeric.h"
#include "platform/translation.h"

TEST(Rounding, HalvesToEven) {
  struct Case {
    double in, out;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-0.5, -0}};
  // -0.0 == 0.0 holds for doubles, so the -0.5 row checks the value but not the sign of zero.
  for (auto c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Rounding, ClampsToField) {
  EXPECT_EQ(RoundToByte(300), 255);
  EXPECT_EQ(RoundToByte(-4), 0);
  // In range but halfway: the tie goes to the even 254, not up to 255.
  EXPECT_EQ(RoundToByte(254.5), 254);
  EXPECT_EQ(RoundToWord(70000), 65535);
  EXPECT_EQ(RoundToWord(-1), 0);
  EXPECT_EQ(RoundToWord(std::nan("")), 0);
  EXPECT_EQ(RoundToInt(1e12), INT32_MAX);
  EXPECT_EQ(ClampToWord(70000), 65535);
  EXPECT_EQ(ClampToWord(-5), 0);
}

TEST(GuidText, ParseAndFormat) {
  auto g = Guid::Parse("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->ToString(), "0A1B2C3D-4E5F-6789-ABCD-EF0123456789");
  EXPECT_EQ(g->ToBracedString(), "{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}");
  EXPECT_EQ(Guid::Parse(g->ToString()), g);
  for (const char* bad : {"", "0A1B2C3D-4E5F-6789-ABCD-EF012345678", "0A1B2C3D-4E5F-6789-ABCD+EF0123456789",
                          "{0A1B2C3D-4E5F-6789-ABCD-EF0123456789", "XA1B2C3D-4E5F-6789-ABCD-EF0123456789"})
    EXPECT_FALSE(Guid::Parse(bad)) << bad;
}

TEST(GuidBytes, WindowsLayout) {
  auto g = *Guid::Parse("00112233-4455-6677-8899-AABBCCDDEEFF");
  auto b = g.ToBytes();
  // The first three groups are stored low byte first, so 00112233 becomes 33 22 11 00; the last
  // eight bytes keep their text order.
  const uint8_t expect[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], expect[i]) << i;
  EXPECT_EQ(Guid::FromBytes(b.data()), g);
}

TEST(GuidNew, DistinctAndNotNull) {
  Guid a = Guid::New(), b = Guid::New();
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.IsNull());
  EXPECT_TRUE(Guid{}.IsNull());
}

namespace {
// A .mo file with two entries built by hand (little-endian).
std::string MakeMo(const std::vector<std::pair<std::string, std::string>>& e) {
  auto u32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  const uint32_t n = e.size();
  std::string head, strings;
  // The header is seven 32-bit words, 28 bytes, and each table takes 8 bytes per entry for a
  // length and an offset. With n = 1 the translation table starts at 36 and the strings at 44.
  uint32_t origOff = 28, transOff = origOff + 8 * n, dataOff = transOff + 8 * n;
  std::string ot, tt;
  for (auto& [k, v] : e) {
    u32(ot, k.size());
    u32(ot, dataOff + strings.size());
    strings += k + '\0';
  }
  for (auto& [k, v] : e) {
    u32(tt, v.size());
    u32(tt, dataOff + strings.size());
    strings += v + '\0';
  }
  u32(head, 0x950412de);
  u32(head, 0);
  u32(head, n);
  u32(head, origOff);
  u32(head, transOff);
  u32(head, 0);
  u32(head, 0);
  return head + ot + tt + strings;
}
}  // namespace

TEST(Translation, CatalogueLookupAndFallback) {
  auto cat = std::make_shared<MoCatalogue>();
  ASSERT_TRUE(cat->LoadFromBytes(MakeMo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                         {"Neu", "New"},
                                         {"Bauteiltemperatur übersteigt", "Device temperature exceeds"}})));
  EXPECT_EQ(cat->size(), 2u);
  EXPECT_EQ(zt("Neu"), "Neu");
  SetActiveCatalogue(cat);
  EXPECT_EQ(zt("Neu"), "New");
  EXPECT_EQ(zt("Bauteiltemperatur übersteigt"), "Device temperature exceeds");
  EXPECT_EQ(zt("Unbekannt"), "Unbekannt");
  SetActiveCatalogue(nullptr);
  EXPECT_EQ(zt("Neu"), "Neu");
  EXPECT_FALSE(MoCatalogue().LoadFromBytes("not a catalogue at all, no"));
  // With one entry, 40 bytes end inside the translation table (36 to 44): the length is there but
  // its offset is cut off.
  std::string truncated = MakeMo({{"Neu", "New"}}).substr(0, 40);
  EXPECT_FALSE(MoCatalogue().LoadFromBytes(truncated));
}
