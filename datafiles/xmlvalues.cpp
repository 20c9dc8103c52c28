/*
 * Turns XML text into checked numbers, flags and GUIDs, and holds back what the readers tell the
 * user until the read has succeeded. The strict functions throw ConversionError with the text and
 * its place; the lenient ones fall back to a default with a warning, although an integer out of
 * range still throws. While a ReaderJournal is active on the thread, messages wait in it; without
 * Commit its destructor drops them and cuts the report list back.
 */
#include "datafiles/xmlvalues.h"

#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/translation.h"
#include "platform/xml/xml_text.h"

std::string Subst(std::string_view tmpl, std::initializer_list<std::string_view> args) {
  return XmlSubst(tmpl, args);
}

std::string FloatText(double value, char decimalSeparator) {
  return FormatExponent(value, 18, 0, decimalSeparator);
}

std::string LowerName(std::string_view name) {
  std::string r(name);
  for (char& c : r) c = XmlLowerAscii(c);
  return r;
}

namespace {

[[noreturn]] void OutOfRange(std::string_view text, const XmlElement& where, long long lo,
                             long long hi) {
  throw ConversionError(Subst(zt("„%1“ liegt außerhalb des Wertebereichs %2 bis %3 (%4)."),
                              {XmlShorten(text), std::to_string(lo), std::to_string(hi),
                               where.Location()}));
}

}  // namespace

double StrictFloat(const XmlElement& e) { return e.FloatValue(kReadSeparators); }

double StrictFloatText(std::string_view text, const XmlElement& where) {
  if (auto v = ParseFloat(text, kReadSeparators)) return *v;
  throw ConversionError(Subst(zt("„%1“ ist keine gültige Gleitkommazahl (%2)."),
                              {XmlShorten(text), where.Location()}));
}

long long StrictIntegerTextIn(std::string_view text, const XmlElement& where, long long lo,
                              long long hi) {
  auto v = ParseInt(text);
  if (!v)
    throw ConversionError(
        Subst(zt("„%1“ ist keine gültige Ganzzahl (%2)."), {XmlShorten(text), where.Location()}));
  // Both limits are allowed values.
  if (*v < lo || *v > hi) OutOfRange(text, where, lo, hi);
  return *v;
}

long long StrictIntegerIn(const XmlElement& e, long long lo, long long hi) {
  return StrictIntegerTextIn(e.Text(), e, lo, hi);
}

// Only the low byte counts, and all its bits must be set: -1 and 255 are true, 0 and 1 are false.
bool StrictFlag(const XmlElement& e) { return (e.IntegerValue() & 0xFF) == 0xFF; }

Guid GuidFromText(std::string_view text, const XmlElement& where) {
  // The files hold GUIDs without braces, so they are added for the parser.
  if (auto g = Guid::Parse("{" + std::string(text) + "}")) return *g;
  throw ConversionError(
      Subst(zt("„%1“ ist keine gültige GUID (%2)."), {XmlShorten(text), where.Location()}));
}

Guid GuidFromName(const XmlElement& e) { return GuidFromText(e.Name(), e); }

int32_t TemperatureFromName(const XmlElement& e) {
  auto v = ParseInt(e.Name());
  if (!v)
    throw ConversionError(Subst(zt("Der Name „%1“ ist keine Temperatur in ganzen Grad (%2)."),
                                {XmlShorten(e.Name()), e.Location()}));
  // Checked before the cast, which would otherwise change a larger number silently.
  if (*v < INT32_MIN || *v > INT32_MAX) OutOfRange(e.Name(), e, INT32_MIN, INT32_MAX);
  return static_cast<int32_t>(*v);
}

// Unreadable text yields `keep`, but a readable number outside the range throws: with limits 1 to
// 10, "abc" is replaced and "12" is an error.
long long LenientIntegerOf(const XmlElement& e, long long keep, long long lo, long long hi) {
  auto v = ParseInt(e.Text());
  if (!v) {
    ReportDataFile(zt("<Unbekannt>"),
                   Subst(zt("„%1“ ist keine Ganzzahl; es gilt %2 (%3)."),
                         {XmlShorten(e.Text()), std::to_string(keep), e.Location()}));
    return keep;
  }
  if (*v < lo || *v > hi) OutOfRange(e.Text(), e, lo, hi);
  return *v;
}

long long LenientInteger(const XmlElement& parent, std::string_view name, long long def,
                         long long lo, long long hi) {
  const XmlElement* e = parent.Find(name);
  // A missing element is normal and gives the default without a report or a range check.
  if (!e) return def;
  return LenientIntegerOf(*e, def, lo, hi);
}

// One pass over the children instead of a search per index. For stem "ID" and count 2, "id1" fills
// slot 1, while "ID2" and "ID01" are ignored; of two equal names the later wins.
std::vector<const XmlElement*> NumberedChildren(const XmlElement& parent, std::string_view stem, size_t count) {
  std::vector<const XmlElement*> out(count, nullptr);
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    const XmlElement& c = parent.Child(i);
    const std::string_view name = c.Name();
    // At least one digit must follow the stem, and at most 19, so that the index below cannot
    // overflow 64 bits.
    if (name.size() <= stem.size() || name.size() > stem.size() + 19) continue;
    bool match = true;
    for (size_t k = 0; k < stem.size() && match; ++k) match = XmlLowerAscii(name[k]) == XmlLowerAscii(stem[k]);
    if (!match) continue;
    const std::string_view digits = name.substr(stem.size());
    if (digits.size() > 1 && digits[0] == '0') continue;  // Numbered writes no leading zero
    uint64_t index = 0;
    for (char d : digits) {
      if (d < '0' || d > '9') {
        match = false;
        break;
      }
      index = index * 10 + uint64_t(d - '0');
    }
    if (match && index < count) out[size_t(index)] = &c;
  }
  return out;
}

double LenientFloat(const XmlElement& parent, std::string_view name, double def) {
  return LenientFloatOf(parent.Find(name), def);
}

double LenientFloatOf(const XmlElement* e, double def) {
  if (!e) return def;
  if (auto v = ParseFloat(e->Text(), kReadSeparators)) return *v;
  ReportDataFile(zt("<Unbekannt>"),
                 Subst(zt("„%1“ ist keine Zahl; es gilt %2 (%3)."),
                       {XmlShorten(e->Text()), FormatGeneral(def, ','), e->Location()}));
  return def;
}

namespace {

// The innermost journal of this thread; each journal remembers the one it replaced in outer_.
thread_local ReaderJournal* activeJournal = nullptr;

}  // namespace

void ReportDataFile(const std::string& device, const std::string& message) {
  if (!ReportingEnabled()) return;
  AddReport(0, device, zt("Datei lesen"), "n/a", "n/a", "n/a", "n/a", message, ReportWarning);
}

void ShowReaderMessage(const std::string& message) {
  if (activeJournal) activeJournal->messages_.push_back(message);
  else Host().ShowMessage(message);
}

// Notes the length of the report list, so that a failed read can be undone: with 5 reports now and
// 8 at the failure, the last 3 are removed.
ReaderJournal::ReaderJournal() : reports_(Engine().Reports.size()), outer_(activeJournal) {
  activeJournal = this;
}

ReaderJournal::~ReaderJournal() {
  activeJournal = outer_;
  if (committed_) return;
  auto& reports = Engine().Reports;  // the report list only grows
  if (reports.size() > reports_) reports.resize(reports_);
}

void ReaderJournal::Commit() {
  committed_ = true;
  // The outer journal is active again before any message is shown.
  activeJournal = outer_;
  for (std::string& m : messages_) {
    // A nested journal hands its messages on, so they still depend on the outer read's success;
    // only the outermost one shows them.
    if (outer_) outer_->messages_.push_back(std::move(m));
    else Host().ShowMessage(m);
  }
  messages_.clear();
}
