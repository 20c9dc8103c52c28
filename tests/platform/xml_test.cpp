/*
 * Covers the XML reader and writer from single characters up to files on disk. The writer tests
 * fix the exact bytes of the output; the reader tests feed in bytes through a helper that turns an
 * XmlError into its message, so one table can check both success and failure. Element names are
 * found without regard to case, attribute names are not. A load that fails must leave the document
 * as it was, and a save that fails must leave the old file. The file tests work in a folder named
 * after the process and remove what they create there.
 */
#include "platform/xml/xml.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n";

// Returns an empty text on success and the error message otherwise. Only XmlError is caught; an
// exception of another type ends the test as a failure.
std::string Load(XmlDocument& doc, const std::string& bytes) {
  try {
    doc.LoadFromBytes(bytes, "test.xml");
    return {};
  } catch (const XmlError& e) {
    return e.what();
  }
}

fs::path TempDir() {
  // The folder is shared by the tests of one process and may already hold files, so a test that
  // counts entries uses a subfolder which it empties first.
  fs::path d = fs::temp_directory_path() / ("zp-xml-" + std::to_string(getpid()));
  fs::create_directories(d);
  return d;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Writes each 16-bit unit in the byte order asked for. The units are not interpreted, so the mark
// and surrogates pass through like any other.
std::string Utf16(const std::u16string& s, bool bigEndian, bool bom) {
  std::string out;
  auto put = [&](char16_t u) {
    if (bigEndian) {
      out.push_back(char(u >> 8));
      out.push_back(char(u & 0xFF));
    } else {
      out.push_back(char(u & 0xFF));
      out.push_back(char(u >> 8));
    }
  };
  if (bom) put(0xFEFF);
  for (char16_t u : s) put(u);
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

}  // namespace

TEST(XmlWriter, TextFormOfOurFiles) {
  XmlDocument doc;
  doc.Root().SetName("Zephalon");
  // Add returns the new element, so the tree is built by adding to what it returned. Names that
  // begin with a digit or a minus are accepted, although standard XML forbids them.
  XmlElement& dev = doc.Root().Add("0A1B2C3D-0000-4000-8000-000000000001");
  dev.Add("Name", std::string("IGBT <1> & \"x\" 'y'"));
  dev.Add("Count", int64_t{-42});
  dev.Add("Empty");
  XmlElement& list = dev.Add("DCDCs", std::string("0"));  // text of an element with children is not written
  list.Add("25", std::string("a"));
  list.Add("-40");
  // Two blanks of indent per level, CRLF line ends, a byte order mark in front, and the short form
  // for elements with neither text nor children.
  EXPECT_EQ(doc.SaveToBytes(), kBom + kDecl +
                                   "<Zephalon>\r\n"
                                   "  <0A1B2C3D-0000-4000-8000-000000000001>\r\n"
                                   "    <Name>IGBT &lt;1&gt; &amp; &quot;x&quot; &apos;y&apos;</Name>\r\n"
                                   "    <Count>-42</Count>\r\n"
                                   "    <Empty/>\r\n"
                                   "    <DCDCs>\r\n"
                                   "      <25>a</25>\r\n"
                                   "      <-40/>\r\n"
                                   "    </DCDCs>\r\n"
                                   "  </0A1B2C3D-0000-4000-8000-000000000001>\r\n"
                                   "</Zephalon>\r\n");
}

TEST(XmlWriter, EscapesCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain text 123", "plain text 123"},
      {"\t\r\n", "\t\r\n"},
      {"\x01\x08\x0b\x0c\x0e\x1f", "&#x01;&#x08;&#x0b;&#x0c;&#x0e;&#x1f;"},
      {"\x7f~", "\x7f~"},
      {"\xC3\xA4\xC3\x9F", "&#xe4;&#xdf;"},                // äß: two digits
      {"\xC2\x80\xC3\xBF", "&#x80;&#xff;"},
      {"\xCF\x86", "&#x03c6;"},                            // φ: four digits
      {"\xE2\x82\xAC", "&#x20ac;"},                        // €
      {"\xF0\x9F\x98\x80", "&#x1f600;"},                   // above U+FFFF: one reference
      {"a\xFF" "b", "a&#xfffd;b"},                         // invalid UTF-8
  };
  // ASCII from the blank up stays as it is, and so do tab, CR and LF. Other control characters and
  // everything above 0x7F become references with two hex digits up to U+00FF, four up to U+FFFF
  // and as many as needed beyond. An invalid byte turns into a reference to U+FFFD, so saving does
  // not fail on it.
  for (const auto& c : cases) EXPECT_EQ(XmlEscape(c.in), c.out) << c.in;
}

TEST(XmlReader, DecodesReferences) {
  struct Case {
    const char* body;
    const char* text;
  } cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&#xe4;&#228;&#XE4;", "\xC3\xA4\xC3\xA4\xC3\xA4"},
      {"&#x20ac;", "\xE2\x82\xAC"},
      {"&#x1f600;", "\xF0\x9F\x98\x80"},
      {"&#xd83d;&#xde00;", "\xF0\x9F\x98\x80"},           // surrogate pair joined
      {"&#55357;&#56832;", "\xF0\x9F\x98\x80"},
      {"&#xd83d;x", "\xEF\xBF\xBDx"},                      // lone high surrogate
      {"&#xde00;", "\xEF\xBF\xBD"},                        // lone low surrogate
      {"&#x0d;&#x0a;x", "\r\nx"},
  };
  // Two references that form a surrogate pair give one character: D83D and DE00 make 10000 + 3D *
  // 400 + 200 = 1F600 in hex. Half a pair is replaced by U+FFFD and does not fail the load. The
  // decimal form 55357 is the same unit as D83D.
  for (const auto& c : cases) {
    XmlDocument doc;
    ASSERT_EQ(Load(doc, std::string("<r><t>") + c.body + "</t></r>"), "") << c.body;
    EXPECT_EQ(doc.Root().Child(0).Text(), c.text) << c.body;
  }
}

// Line ends are kept as CRLF and not reduced to LF as a standard XML parser would do; texts would
// otherwise change when a file is loaded and saved. An element holding only blanks reads as empty,
// while blanks around real text stay.
TEST(XmlReader, KeepsTextsAsWritten) {
  XmlDocument doc;
  ASSERT_EQ(Load(doc, "<r>\r\n  <a>  lead and trail  </a>\r\n  <b>line1\r\nline2\r\n</b>\r\n"
                      "  <c>  \r\n\t </c>\r\n  <d><![CDATA[<raw> & ]]></d>\r\n</r>"),
            "");
  const XmlElement& r = doc.Root();
  EXPECT_EQ(r.Text(), "");  // blanks between children are no text
  EXPECT_EQ(r.Child(0).Text(), "  lead and trail  ");
  EXPECT_EQ(r.Child(1).Text(), "line1\r\nline2\r\n");
  EXPECT_EQ(r.Child(2).Text(), "");
  EXPECT_EQ(r.Child(3).Text(), "<raw> & ");
}

TEST(XmlReader, NamesBeginningWithDigitOrMinusAndAnyCase) {
  XmlDocument doc;
  // The end tags differ in case from their start tags, on the root and on the GUID element, and
  // must still match.
  ASSERT_EQ(Load(doc, "<?xml version=\"1.0\"?>\n<ROOT>\n"
                      "  <25><CURRENTS><Current1>1</Current1></CURRENTS></25>\n"
                      "  <-40/>\n"
                      "  <9F1C2D3E-AAAA-4BBB-8CCC-0123456789AB>x</9f1c2d3e-aaaa-4bbb-8ccc-0123456789ab>\n"
                      "  <conductionlosses>first</conductionlosses>\n"
                      "  <CONDUCTIONLOSSES>second</CONDUCTIONLOSSES>\n"
                      "</root>\n"),
            "");
  const XmlElement& r = doc.Root();
  ASSERT_EQ(r.ChildCount(), 5u);
  EXPECT_EQ(r.Child(0).Name(), "25");
  EXPECT_EQ(r.Child(1).Name(), "-40");
  ASSERT_NE(r.Child(0).Find("Currents"), nullptr);
  EXPECT_EQ(r.Child(0).Find("currents")->Child(0).IntegerValue(), 1);
  EXPECT_EQ(r.LookupText("9f1c2d3e-AAAA-4bbb-8CCC-0123456789ab", ""), "x");
  // Named lookup: any case, the last of a name counts.
  EXPECT_EQ(r.LookupText("ConductionLosses", "none"), "second");
  EXPECT_EQ(r.LookupText("Missing", "none"), "none");
  EXPECT_EQ(r.Find("missing"), nullptr);
  EXPECT_EQ(r.Child(0).Line(), 3);
}

TEST(XmlReader, LookupsAndStrictConversions) {
  XmlDocument doc;
  ASSERT_EQ(Load(doc, "<r>\n<i>12</i><n>-1</n><bad>1x</bad><f>1,5E-3</f><g> 2.25 </g><e></e>\n</r>"), "");
  const XmlElement& r = doc.Root();
  // Starts as true to show that a good value clears the flag and does not merely leave it alone.
  bool malformed = true;
  EXPECT_EQ(r.LookupInteger("I", 7, &malformed), 12);
  EXPECT_FALSE(malformed);
  EXPECT_EQ(r.LookupInteger("n", 7), -1);
  // A missing element gives the default without counting as malformed. One that is present but
  // unreadable gives the default too and sets the flag, and so does an empty one.
  EXPECT_EQ(r.LookupInteger("missing", 7, &malformed), 7);
  EXPECT_FALSE(malformed);
  EXPECT_EQ(r.LookupInteger("bad", 7, &malformed), 7);
  EXPECT_TRUE(malformed);
  // Comma and point are both taken as the decimal sign, and blanks around the number are ignored.
  EXPECT_DOUBLE_EQ(r.LookupFloat("f", 0, &malformed), 1.5e-3);
  EXPECT_DOUBLE_EQ(r.LookupFloat("g", 0), 2.25);
  EXPECT_DOUBLE_EQ(r.LookupFloat("e", 9, &malformed), 9);
  EXPECT_TRUE(malformed);

  EXPECT_DOUBLE_EQ(r.Find("f")->FloatValue(), 1.5e-3);
  EXPECT_THROW(r.Find("f")->FloatValue("."), ConversionError);  // a comma is no point
  // The message has to let a user find the spot: the bad text, the path from the root and the
  // line, which is 2 here.
  try {
    r.Find("bad")->FloatValue();
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("1x"), std::string::npos) << m;
    EXPECT_NE(m.find("r/bad"), std::string::npos) << m;
    EXPECT_NE(m.find("2"), std::string::npos) << m;  // line
  }
  // The direct conversion has no default to fall back on, so an empty text throws.
  EXPECT_THROW(r.Find("e")->IntegerValue(), ConversionError);
}

TEST(XmlReader, Attributes) {
  XmlDocument doc;
  ASSERT_EQ(Load(doc, "<r><Point x=\"1.5\" Label='a &amp; &quot;b&quot;' X=\"2\"/></r>"), "");
  const XmlElement& p = doc.Root().Child(0);
  // Names that differ in case are different attributes.
  ASSERT_EQ(p.Attributes().size(), 3u);
  EXPECT_EQ(*p.Attribute("x"), "1.5");
  EXPECT_EQ(*p.Attribute("X"), "2");
  EXPECT_EQ(*p.Attribute("Label"), "a & \"b\"");
  EXPECT_EQ(p.Attribute("label"), nullptr);
  EXPECT_EQ(p.Attribute("y"), nullptr);
  // Written back and read again unchanged.
  XmlDocument again;
  ASSERT_EQ(Load(again, doc.SaveToBytes()), "");
  EXPECT_EQ(*again.Root().Child(0).Attribute("Label"), "a & \"b\"");
  // Saving what was just read back gives the same bytes, so the order of the attributes and their
  // escapes are stable.
  EXPECT_EQ(again.SaveToBytes(), doc.SaveToBytes());
}

TEST(XmlReader, NamedLookupAmongManyChildren) {
  // Enough children for the name index; names in any case, repeated names,
  // and children added after a lookup.
  std::string body = "<r>";
  for (int i = 0; i < 200; ++i) body += "<Zth_r" + std::to_string(i) + ">" + std::to_string(i) + "</Zth_r" + std::to_string(i) + ">";
  // Repeats an existing name in other case at the end. A lookup must give this later value,
  // "last", and not the 7 from the loop.
  body += "<ZTH_R7>last</ZTH_R7><count>200</count></r>";
  XmlDocument doc;
  ASSERT_EQ(Load(doc, body), "");
  XmlElement& r = doc.Root();
  EXPECT_EQ(r.LookupText("zth_r0", ""), "0");
  EXPECT_EQ(r.LookupText("Zth_r199", ""), "199");
  EXPECT_EQ(r.LookupText("zth_r7", ""), "last");
  EXPECT_EQ(r.LookupText("Count", ""), "200");
  EXPECT_EQ(r.Find("Zth_r200"), nullptr);
  EXPECT_EQ(r.Find(""), nullptr);
  // In alphabetical order one name lies before all those present and the next one after them, so a
  // search running off either end must still answer with null.
  EXPECT_EQ(r.Find("a"), nullptr);
  EXPECT_EQ(r.Find("zzz"), nullptr);
  // Added after lookups have run: the new name must be found, and the second "count" must now win
  // over the first with 201 instead of 200.
  r.Add("zth_r200", std::string("new"));
  r.Add("COUNT", std::string("201"));
  EXPECT_EQ(r.LookupText("Zth_r200", ""), "new");
  EXPECT_EQ(r.LookupText("count", ""), "201");
}

TEST(XmlReader, Encodings) {
  // "Größe: 5 €" in every form the reader takes.
  const std::string utf8Text = "Gr\xC3\xB6\xC3\x9F" "e: 5 \xE2\x82\xAC";
  // Declared encoding and byte order mark are varied separately, since the reader has to manage
  // with either one alone, or with neither when the bytes are UTF-8.
  const std::u16string u16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><t>Größe: 5 €</t></r>";
  const std::u16string u16NoDecl = u"<r><t>Größe: 5 €</t></r>";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"utf-8 bom", kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><t>" + utf8Text + "</t></r>"},
      {"utf-8 no bom", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><t>" + utf8Text + "</t></r>"},
      {"no declaration", "<r><t>" + utf8Text + "</t></r>"},
      {"utf-16 le bom", Utf16(u16, false, true)},
      {"utf-16 be bom", Utf16(u16, true, true)},
      {"utf-16 le no bom", Utf16(u16, false, false)},
      {"utf-16 be bom, no declaration", Utf16(u16NoDecl, true, true)},
      {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?><r><t>Gr\xF6\xDF" "e: 5 \x80</t></r>"},
      {"undeclared 8-bit falls back to 1252", "<r><t>Gr\xF6\xDF" "e: 5 \x80</t></r>"},
      {"references", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><t>Gr&#xf6;&#xdf;e: 5 &#x20ac;</t></r>"},
  };
  for (const auto& c : cases) {
    XmlDocument doc;
    ASSERT_EQ(Load(doc, c.bytes), "") << c.what;
    // Whatever the input encoding, the text in the tree is UTF-8.
    EXPECT_EQ(doc.Root().Child(0).Text(), utf8Text) << c.what;
  }
  // ISO-8859-1 maps 0x80 to U+0080, unlike Windows-1252.
  XmlDocument latin;
  // The same byte 0x80 is the euro sign in the Windows-1252 cases above, so the two encodings must
  // not be treated as one.
  ASSERT_EQ(Load(latin, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE4\x80</r>"), "");
  EXPECT_EQ(latin.Root().Text(), "\xC3\xA4\xC2\x80");
}

TEST(XmlReader, RefusesBadInput) {
  struct Case {
    const char* what;
    // Kept as std::string because some cases contain NUL bytes. Those are built with an explicit
    // length, as a plain literal would end at the first NUL.
    std::string bytes;
    const char* needle;  // part of the message
  } cases[] = {
      {"empty", "", "Wurzelelement"},
      {"blank", "  \r\n ", "Wurzelelement"},
      {"dtd", "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<r>&x;</r>",
       "DTD"},
      {"dtd inside", "<r><!DOCTYPE x></r>", "DTD"},
      {"external entity", "<r>&x;</r>", "&x;"},
      {"truncated in text", "<r>\n  <a>1</a>\n  <b>2", "b"},
      {"truncated in tag", "<r>\n  <a>1</a>\n  <b", "Zeile 3"},
      {"truncated end tag", "<r><a>1</a></r", "r"},
      {"truncated attribute", "<r a=\"1", "r"},
      {"truncated comment", "<r><!-- x", "r"},
      {"truncated cdata", "<r><![CDATA[ x", "r"},
      {"mismatched end tag", "<r>\n<a>1</b>\n</r>", "Zeile 2"},
      {"content after root", "<r/><s/>", "Wurzelelement"},
      {"text outside root", "x<r/>", "Wurzelelement"},
      {"bad reference", "<r>&#xZZ;</r>", "&#xZZ;"},
      {"reference beyond unicode", "<r>&#x110000;</r>", "&#x110000;"},
      {"bare ampersand", "<r>a & b</r>", "&"},
      {"duplicate attribute", "<r a=\"1\" A=\"2\" a=\"3\"/>", "„a“"},
      {"duplicate among many attributes",
       "<r a0=\"\" a1=\"\" a2=\"\" a3=\"\" a4=\"\" a5=\"\" a6=\"\" a7=\"\" a8=\"\" a9=\"\" a3=\"\"/>", "„a3“"},
      {"unquoted attribute", "<r a=1/>", "a"},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-XY\"?><r/>", "EBCDIC-XY"},
      {"bad utf-8 after bom", kBom + "<r>\n\n\xC3</r>", "Zeile 3: Die Datei enthält ungültige UTF-8"},
      // Declared UTF-8 is not read as Windows-1252: "Müller" stays refused.
      {"declared utf-8 with a bad byte", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n<n>M\xFCller</n></r>",
       "Zeile 3: Die Datei enthält ungültige UTF-8"},
      {"declared utf-8, cut sequence at the end", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>\xC3", "Zeile 1:"},
      {"nul in text", std::string("<r>\n<a>x\0y</a></r>", 16), "Zeile 2: Die Datei enthält ein NUL-Zeichen"},
      {"nul in attribute", std::string("<r a=\"\0\"/>", 10), "NUL"},
      {"nul reference", "<r>&#0;</r>", "NUL"},
      {"nul hex reference in attribute", "<r a=\"&#x0;\"/>", "NUL"},
      {"odd utf-16", std::string("\xFF\xFE<\0r", 5), "UTF-16"},
      {"too deep", Repeat("<a>", 300), "tief"},
  };
  for (const auto& c : cases) {
    XmlDocument doc;
    // Gives the document known content, so that a load that cleared it before failing is noticed.
    doc.Root().SetName("previous");
    doc.Root().Add("kept");
    const std::string msg = Load(doc, c.bytes);
    EXPECT_NE(msg, "") << c.what;
    // The message must name the cause, often with its line, and also the file passed to the load.
    EXPECT_NE(msg.find(c.needle), std::string::npos) << c.what << ": " << msg;
    EXPECT_NE(msg.find("test.xml"), std::string::npos) << c.what << ": " << msg;
    // A failed load leaves the document as it was.
    EXPECT_EQ(doc.Root().Name(), "previous") << c.what;
    EXPECT_EQ(doc.Root().ChildCount(), 1u) << c.what;
  }
}

TEST(XmlReader, RefusesMoreElementsThanAnyFileNeeds) {
  // The root counts too, so the limit allows one child less than kMaxElements. The second load has
  // exactly one element too many.
  const std::string atLimit = "<r>" + Repeat("<a/>", int(XmlDocument::kMaxElements) - 1) + "</r>";
  XmlDocument doc;
  ASSERT_EQ(Load(doc, atLimit), "");
  EXPECT_EQ(doc.Root().ChildCount(), XmlDocument::kMaxElements - 1);
  const std::string msg = Load(doc, "<r>" + Repeat("<a/>", int(XmlDocument::kMaxElements)) + "</r>");
  EXPECT_NE(msg.find("mehr als " + std::to_string(XmlDocument::kMaxElements) + " Elemente"), std::string::npos)
      << msg;
  // Still the tree of the first load: the refused one did not add to it or replace it.
  EXPECT_EQ(doc.Root().ChildCount(), XmlDocument::kMaxElements - 1);  // unchanged
}

TEST(XmlDocumentFile, RoundTripGivesSameBytes) {
  XmlDocument doc;
  doc.Root().SetName("Root");
  // Text that is easily damaged on the way: a CRLF at the end, characters of two and four bytes,
  // and further down leading blanks and control characters.
  XmlElement& a = doc.Root().Add("Info", std::string("Zeile 1\r\nZeile 2 \xC3\xA4 \xCF\x86 \xF0\x9F\x98\x80\r\n"));
  a.SetAttribute("k", "v&");
  doc.Root().Add("125").Add("Current1", std::string("  1,00000000000000000E+0"));
  doc.Root().Add("Ctl", std::string("\x01\x1f"));
  const std::string first = doc.SaveToBytes();
  XmlDocument back;
  ASSERT_EQ(Load(back, first), "");
  EXPECT_EQ(back.Root().Child(0).Text(), doc.Root().Child(0).Text());
  EXPECT_EQ(back.Root().Child(2).Text(), "\x01\x1f");
  // Compares bytes and not only texts, so that loading and saving an unchanged document leaves its
  // file identical.
  EXPECT_EQ(back.SaveToBytes(), first);
}

TEST(XmlDocumentFile, SaveReplacesThroughTemporaryFile) {
  const fs::path dir = TempDir() / "save";
  // Clears what an aborted run with the same process number may have left, since entries are
  // counted below.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "p.zpj";
  XmlDocument doc;
  doc.Root().SetName("A");
  doc.SaveToFile(file.string());
  doc.Root().SetName("B");
  doc.SaveToFile(file.string());
  EXPECT_EQ(ReadAll(file), kBom + kDecl + "<B/>\r\n");
  // One entry means that the temporary file took the place of the target and did not stay beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  XmlDocument loaded;
  loaded.LoadFromFile(file.string());
  EXPECT_EQ(loaded.Root().Name(), "B");

  // A save that cannot be written leaves the old file and no temporary file;
  // each kind of target has its own message. A path below a regular file
  // cannot be written even by root.
  doc.Root().SetName("C");
  const fs::path ro = dir / "ro.zpj";
  { std::ofstream(ro) << "old"; }
  // The folder itself is still writable, so replacing the file by renaming would succeed; the save
  // has to look at the target's own permissions to refuse.
  fs::permissions(ro, fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(dir / "folder.zpj");
  struct Case {
    const char* what;
    fs::path target;
    const char* needle;
  } cases[] = {
      {"missing folder", dir / "missing" / "p.zpj", "No such file"},
      {"below a regular file", file / "p.zpj", "Not a directory"},
      {"read-only file", ro, "schreibgeschützt"},
      {"folder", dir / "folder.zpj", "keine gewöhnliche Datei"},
  };
  for (const auto& c : cases) {
    try {
      doc.SaveToFile(c.target.string());
      ADD_FAILURE() << c.what << ": saved";
    } catch (const XmlError& e) {
      // Both the reason and the full target path belong in the message.
      EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.target.string()), std::string::npos) << c.what;
    }
  }
  EXPECT_EQ(ReadAll(file), kBom + kDecl + "<B/>\r\n");
  EXPECT_EQ(ReadAll(ro), "old");
  // A read-only folder refuses only those who are not root; the cases above
  // hold for everyone.
  if (geteuid() != 0) {
    // Without write permission on the folder no temporary file can be created, though the target
    // itself could be written. The permission is given back right after, as the later steps create
    // and delete files here.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(doc.SaveToFile(file.string()), XmlError);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(ReadAll(file), kBom + kDecl + "<B/>\r\n");
  }
  // These two entries are taken away so that the count further down again expects just the one
  // saved file.
  fs::permissions(ro, fs::perms::owner_all);
  fs::remove(ro);
  fs::remove(dir / "folder.zpj");
  // A name that would break the document is refused before anything is written.
  doc.Root().SetName("a b");
  EXPECT_THROW(doc.SaveToFile(file.string()), XmlError);
  EXPECT_EQ(ReadAll(file), kBom + kDecl + "<B/>\r\n");
  // Still a single entry, so the refused save left no temporary file either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(XmlDocumentFile, RefusesMissingAndOversizedFiles) {
  const fs::path dir = TempDir();
  XmlDocument doc;
  try {
    doc.LoadFromFile((dir / "none.zpj").string());
    FAIL();
  } catch (const XmlError& e) {
    EXPECT_NE(std::string(e.what()).find("none.zpj"), std::string::npos);
  }
  // A folder is refused with the same error type as a missing file.
  EXPECT_THROW(doc.LoadFromFile(dir.string()), XmlError);
  // A sparse file just above the limit is refused before it is read.
  const fs::path big = dir / "big.zpj";
  {
    int fd = open(big.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Sets the size to one byte over the limit without writing data, so the test needs hardly any
    // disk space and hits the exact bound.
    ASSERT_EQ(ftruncate(fd, off_t(XmlDocument::kMaxInputBytes) + 1), 0);
    close(fd);
  }
  try {
    doc.LoadFromFile(big.string());
    FAIL();
  } catch (const XmlError& e) {
    // The message states a size in MB, which tells this refusal apart from a file that was read
    // and then failed to parse.
    EXPECT_NE(std::string(e.what()).find("MB"), std::string::npos) << e.what();
  }
  fs::remove(big);
}
