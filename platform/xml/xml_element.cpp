/*
 * Keeps a tree of XML elements whose nodes, names and texts live in one pool that the root owns
 * through its Extra. Add, SetName and SetText climb the parent links to reach that pool, so child
 * pointers and string views stay valid only while the root keeps it; Clear on a root and TakeTree
 * exchange it. Other elements get an Extra on demand, for attributes or the name index. The Lookup
 * methods rest on Find, which takes the last child of a name and ignores ASCII case.
 */
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <cstring>

#include "platform/format.h"
#include "platform/translation.h"
#include "platform/xml/xml.h"
#include "platform/xml/xml_text.h"

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (XmlLowerAscii(a[i]) != XmlLowerAscii(b[i])) return false;
  return true;
}

}  // namespace

std::string XmlElement::Location() const {
  // The line is quoted only when it is positive; the parser counts from 1, so a parsed element has
  // one.
  if (line_ > 0) return XmlSubst(zt("Element „%1“, Zeile %2"), {Path(), std::to_string(line_)});
  return XmlSubst(zt("Element „%1“"), {Path()});
}

struct XmlElement::Pool {
  // A deque, because appending to it moves no existing node: parent_, children_ and the references
  // handed out by Add all point straight at these elements.
  std::deque<XmlElement> nodes;
  // Names and texts, packed into blocks; elements hold views of them.
  std::vector<std::unique_ptr<char[]>> blocks;
  char* free = nullptr;
  size_t left = 0;
  static constexpr size_t kBlock = size_t(1) << 20;

  // Copies s into the open block and returns a view of the copy, which has no closing NUL. With
  // 100 bytes left, a text of 200 bytes opens a new block and the 100 bytes stay unused, while one
  // of 300000 bytes, above a quarter block (262144), gets its own. Growing `blocks` moves only the
  // pointers, so earlier views hold. Nothing is given back singly: a replaced name or text stays
  // until the pool goes.
  std::string_view Store(std::string_view s) {
    if (s.empty()) return {};
    if (s.size() > left) {
      if (s.size() > kBlock / 4) {
        // A long text gets a block of its own; the current block stays open.
        blocks.push_back(std::make_unique<char[]>(s.size()));
        std::memcpy(blocks.back().get(), s.data(), s.size());
        return {blocks.back().get(), s.size()};
      }
      blocks.push_back(std::make_unique<char[]>(kBlock));
      free = blocks.back().get();
      left = kBlock;
    }
    std::memcpy(free, s.data(), s.size());
    const std::string_view v(free, s.size());
    free += s.size();
    left -= s.size();
    return v;
  }
  XmlElement& New(std::string_view name, XmlElement* parent) {
    return nodes.emplace_back(PoolKey{}, Store(name), parent);
  }
};

namespace {

// Hash and equality of names without regard to ASCII case.
struct NoCaseHash {
  // Hashes the lowered bytes, so that names equal under NoCaseEqual get the same hash, as the map
  // requires.
  size_t operator()(std::string_view s) const {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(XmlLowerAscii(c))) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace

struct XmlElement::Extra {
  std::vector<std::pair<std::string, std::string>> attrs;
  // The last child of each name (any case), by position; built at the first
  // lookup of an element with many children, dropped when one is added. The
  // keys are the children's names, which the pool keeps.
  std::unordered_map<std::string_view, uint32_t, NoCaseHash, NoCaseEqual> index;
  bool indexed = false;
  bool lookedUp = false;  // one lookup scans; the second builds the index
  std::unique_ptr<Pool> ownedPool;  // set on a tree's root only
};

namespace {

const std::vector<std::pair<std::string, std::string>> kNoAttributes;

// Children below this count are looked up by a plain scan.
constexpr size_t kIndexFrom = 16;

}  // namespace

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const { return EqualNoCase(a, b); }

// An element made this way is a root. It needs its Extra and pool from the start, since TreePool
// dereferences both without a check.
XmlElement::XmlElement(std::string_view name) : extra_(std::make_unique<Extra>()) {
  extra_->ownedPool = std::make_unique<Pool>();
  name_ = extra_->ownedPool->Store(name);
}

XmlElement::XmlElement(PoolKey, std::string_view name, XmlElement* parent) : name_(name), parent_(parent) {}

XmlElement::~XmlElement() = default;

// Costs one step per level. Code that creates many nodes fetches the pool once and passes it to
// NewNode and StoreIn.
XmlElement::Pool& XmlElement::TreePool() {
  XmlElement* root = this;
  while (root->parent_) root = root->parent_;
  return *root->extra_->ownedPool;
}

XmlElement& XmlElement::NewNode(Pool& pool, std::string_view name, XmlElement* parent) {
  return pool.New(name, parent);
}

std::string_view XmlElement::StoreIn(Pool& pool, std::string_view s) { return pool.Store(s); }

XmlElement::Extra& XmlElement::MakeExtra() const {
  if (!extra_) extra_ = std::make_unique<Extra>();
  return *extra_;
}

void XmlElement::TakeAttributes(std::vector<std::pair<std::string, std::string>>&& attrs) {
  MakeExtra().attrs = std::move(attrs);
}

// Must run whenever a child is added, or Find could miss the new child. Resetting lookedUp makes
// the next lookup scan again, so alternating Add and Find does not rebuild the index each time.
void XmlElement::DropIndex() {
  if (!extra_) return;
  extra_->lookedUp = false;
  if (extra_->indexed) {
    extra_->index = {};
    extra_->indexed = false;
  }
}

void XmlElement::SetName(std::string_view name) { name_ = TreePool().Store(name); }

void XmlElement::SetText(std::string_view text) { text_ = TreePool().Store(text); }

// Moves the whole tree of `other` here; both must be roots, as the pool travels inside extra_.
// Assigning extra_ frees the old pool and with it the former descendants. Only the direct children
// need a new parent_, because deeper nodes keep their addresses. `other` then gets an empty pool,
// so it remains a usable root.
void XmlElement::TakeTree(XmlElement& other) {
  // The name stays in the pool that moves along.
  name_ = other.name_;
  text_ = other.text_;
  children_ = std::move(other.children_);
  line_ = other.line_;
  extra_ = std::move(other.extra_);
  for (XmlElement* c : children_) c->parent_ = this;
  other.extra_ = std::make_unique<Extra>();
  other.extra_->ownedPool = std::make_unique<Pool>();
  other.name_ = {};
  other.text_ = {};
  other.children_.clear();
}

bool XmlElement::NameIs(std::string_view name) const { return EqualNoCase(name_, name); }

std::string XmlElement::Path() const {
  // The chain runs from this element up to the root and is read backwards: for c in b in a it
  // holds c, b, a and gives "a/b/c".
  std::vector<const XmlElement*> chain;
  for (const XmlElement* e = this; e; e = e->parent_) chain.push_back(e);
  std::string p;
  for (size_t i = chain.size(); i-- > 0;) {
    p += chain[i]->name_;
    if (i) p.push_back('/');
  }
  return p;
}

XmlElement& XmlElement::Add(std::string_view name) {
  XmlElement& e = TreePool().New(name, this);
  // The node is created first, so if that throws, the child list is unchanged.
  DropIndex();
  children_.push_back(&e);
  return e;
}

XmlElement& XmlElement::Add(std::string_view name, std::string_view text) {
  Pool& pool = TreePool();
  XmlElement& e = pool.New(name, this);
  DropIndex();
  children_.push_back(&e);
  e.text_ = pool.Store(text);
  return e;
}

XmlElement& XmlElement::Add(std::string_view name, int64_t value) { return Add(name, FormatInt(value)); }

// Returns the last match or null. Below 16 children it scans from the end. Above that, the first
// lookup still scans and only the second pays for the index. Though const, it writes to extra_, so
// concurrent lookups on one element need a lock. Positions are stored in 32 bits, hence the upper
// limit.
const XmlElement* XmlElement::Find(std::string_view name) const {
  const size_t n = children_.size();
  auto scan = [&]() -> const XmlElement* {
    for (size_t i = n; i-- > 0;)
      if (children_[i]->NameIs(name)) return children_[i];
    return nullptr;
  };
  if (n < kIndexFrom || n > UINT32_MAX) return scan();
  Extra& x = MakeExtra();
  if (!x.indexed && !x.lookedUp) {
    x.lookedUp = true;
    return scan();
  }
  if (!x.indexed) {
    x.index.reserve(n);
    // A later child overwrites an earlier one: "A" at 0 and "a" at 5 leave one entry with 5, the
    // same child the scan would find.
    for (size_t i = 0; i < n; ++i) x.index.insert_or_assign(std::string_view(children_[i]->Name()), uint32_t(i));
    x.indexed = true;
  }
  const auto it = x.index.find(name);
  return it == x.index.end() ? nullptr : children_[it->second];
}

XmlElement* XmlElement::Find(std::string_view name) {
  return const_cast<XmlElement*>(static_cast<const XmlElement*>(this)->Find(name));
}

std::string XmlElement::LookupText(std::string_view name, std::string_view def) const {
  // The default stands in for a missing child only; a child without text yields an empty string.
  const XmlElement* e = Find(name);
  return std::string(e ? e->text_ : def);
}

long long XmlElement::LookupInteger(std::string_view name, long long def, bool* malformed) const {
  // A missing child is not malformed: it gives def with the flag false. Text that does not parse
  // gives def with the flag true.
  if (malformed) *malformed = false;
  const XmlElement* e = Find(name);
  if (!e) return def;
  if (auto v = ParseInt(e->text_)) return *v;
  if (malformed) *malformed = true;
  return def;
}

double XmlElement::LookupFloat(std::string_view name, double def, bool* malformed,
                               std::string_view separators) const {
  if (malformed) *malformed = false;
  const XmlElement* e = Find(name);
  if (!e) return def;
  if (auto v = ParseFloat(e->text_, separators)) return *v;
  if (malformed) *malformed = true;
  return def;
}

long long XmlElement::IntegerValue() const {
  if (auto v = ParseInt(text_)) return *v;
  throw ConversionError(XmlSubst(zt("„%1“ ist keine gültige Ganzzahl (%2)."), {XmlShorten(text_), Location()}));
}

double XmlElement::FloatValue(std::string_view separators) const {
  if (auto v = ParseFloat(text_, separators)) return *v;
  throw ConversionError(
      XmlSubst(zt("„%1“ ist keine gültige Gleitkommazahl (%2)."), {XmlShorten(text_), Location()}));
}

const std::vector<std::pair<std::string, std::string>>& XmlElement::Attributes() const {
  return extra_ ? extra_->attrs : kNoAttributes;
}

// Attribute names are compared exactly, unlike element names. The pointer may dangle after a later
// SetAttribute, which can grow the list.
const std::string* XmlElement::Attribute(std::string_view name) const {
  if (!extra_) return nullptr;
  for (const auto& a : extra_->attrs)
    if (a.first == name) return &a.second;
  return nullptr;
}

void XmlElement::SetAttribute(std::string name, std::string value) {
  auto& attrs = MakeExtra().attrs;
  for (auto& a : attrs)
    if (a.first == name) {
      a.second = std::move(value);
      return;
    }
  attrs.emplace_back(std::move(name), std::move(value));
}

void XmlElement::Clear() {
  text_ = {};
  children_.clear();
  if (!extra_) return;
  extra_->attrs.clear();
  DropIndex();
  // A root's pool holds only its own descendants: free them, keeping the name.
  if (extra_->ownedPool) {
    auto pool = std::make_unique<Pool>();
    // The name is copied into the new pool before the old one is released, since name_ still
    // points into the old one. On a non-root element the removed descendants stay in the shared
    // pool.
    name_ = pool->Store(name_);
    extra_->ownedPool = std::move(pool);
  }
}

void XmlDocument::Clear() {
  root_.Clear();
  root_.SetName({});
}
