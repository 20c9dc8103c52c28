#pragma once
// The value encodings every data file shares: floats in exponent form with 18
// significant digits and the writer's decimal separator (readers accept "," and
// "."), integers in decimal, flags "255"/"0", GUIDs upper case without braces,
// curve sets named by their temperature and numbered list items.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calcerror.h"
#include "platform/guid.h"
#include "platform/xml/xml.h"

// A file whose content cannot be taken over (wrong shape, inconsistent curves).
class DataFileError : public ZephalonError {
 public:
  using ZephalonError::ZephalonError;
  const char* KindName() const noexcept override { return "DataFileError"; }
};

// Separators a reader accepts in every float.
inline constexpr std::string_view kReadSeparators = ",.";

// ------------------------------------------------------------------ writing

std::string FloatText(double value, char decimalSeparator);
inline std::string FlagText(bool b) { return b ? "255" : "0"; }

inline void AddFloat(XmlElement& parent, std::string name, double value, char sep) {
  parent.Add(std::move(name), FloatText(value, sep));
}
inline void AddInt(XmlElement& parent, std::string name, int64_t value) {
  parent.Add(std::move(name), value);
}
inline void AddFlag(XmlElement& parent, std::string name, bool value) {
  parent.Add(std::move(name), FlagText(value));
}
inline void AddText(XmlElement& parent, std::string name, std::string text) {
  parent.Add(std::move(name), std::move(text));
}
// "Stem" followed by a decimal index: "Current1", "Zth_r0".
inline std::string Numbered(std::string_view stem, size_t index) {
  return std::string(stem) + std::to_string(index);
}

// ------------------------------------------------------------------ reading

// Lower-case copy of an element name, for the walking readers.
std::string LowerName(std::string_view name);

// Strict float of an element's text (either separator); throws ConversionError.
double StrictFloat(const XmlElement& e);
// Strict float of a text that stands for element `e` (a named text with a
// default); throws ConversionError naming `e` or, when null, `where`.
double StrictFloatText(std::string_view text, const XmlElement& where);

// Strict whole number that must fit [lo, hi]; throws ConversionError.
long long StrictIntegerIn(const XmlElement& e, long long lo, long long hi);
long long StrictIntegerTextIn(std::string_view text, const XmlElement& where, long long lo,
                              long long hi);

template <typename T>
T StrictField(const XmlElement& e) {
  return static_cast<T>(
      StrictIntegerIn(e, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Flag: strict whole number, true when its low byte is 255.
bool StrictFlag(const XmlElement& e);

// GUID of an element's name (braces added, then converted); throws.
Guid GuidFromName(const XmlElement& e);
// GUID of a text; throws naming `where`.
Guid GuidFromText(std::string_view text, const XmlElement& where);
// Temperature of a curve set from its name; throws.
int32_t TemperatureFromName(const XmlElement& e);

// The children named `stem` followed by an index below `count` as Numbered
// writes it ("Zth_r0", "ID12"; the stem in any case), by index, the last of
// each name, nullptr where there is none: what Find of each name gives, in
// one walk over the children.
std::vector<const XmlElement*> NumberedChildren(const XmlElement& parent, std::string_view stem, size_t count);

// Lenient lookups: a missing child gives the default; a child whose text is
// no number gives the default as well and adds a report. A whole number
// outside [lo, hi] still throws ConversionError.
long long LenientInteger(const XmlElement& parent, std::string_view name, long long def,
                         long long lo = std::numeric_limits<long long>::min(),
                         long long hi = std::numeric_limits<long long>::max());
double LenientFloat(const XmlElement& parent, std::string_view name, double def);
// The same for a child found already (nullptr: missing).
double LenientFloatOf(const XmlElement* e, double def);
// The same for a walked element: text that is no whole number gives `keep`
// and a report.
long long LenientIntegerOf(const XmlElement& e, long long keep,
                           long long lo = std::numeric_limits<long long>::min(),
                           long long hi = std::numeric_limits<long long>::max());

// Adds a warning of the data files to the report list (while reporting is on).
void ReportDataFile(const std::string& device, const std::string& message);
// Shows a message of a reader (Host().ShowMessage), or keeps it in the open journal.
void ShowReaderMessage(const std::string& message);

// A read that is all or nothing for what it reports and shows: reports added
// while it is open (by the readers and by the curve fits) are taken back and
// its messages are not shown unless it is committed. Journals nest.
class ReaderJournal {
 public:
  ReaderJournal();
  ~ReaderJournal();
  ReaderJournal(const ReaderJournal&) = delete;
  ReaderJournal& operator=(const ReaderJournal&) = delete;
  void Commit();

 private:
  friend void ShowReaderMessage(const std::string&);
  std::vector<std::string> messages_;
  size_t reports_;
  bool committed_ = false;
  ReaderJournal* outer_;
};

// Replaces "%1".."%9" in a translated template.
std::string Subst(std::string_view tmpl, std::initializer_list<std::string_view> args);
