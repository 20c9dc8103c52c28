#include <cstddef>
#include <deque>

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
  if (line_ > 0) return XmlSubst(zt("Element „%1“, Zeile %2"), {Path(), std::to_string(line_)});
  return XmlSubst(zt("Element „%1“"), {Path()});
}

struct XmlElement::Pool {
  std::deque<XmlElement> nodes;
  XmlElement& New(std::string name, XmlElement* parent) {
    return nodes.emplace_back(PoolKey{}, std::move(name), this, parent);
  }
};

XmlElement::XmlElement(std::string name)
    : name_(std::move(name)), ownedPool_(std::make_unique<Pool>()) {
  pool_ = ownedPool_.get();
}

XmlElement::XmlElement(PoolKey, std::string name, Pool* pool, XmlElement* parent)
    : name_(std::move(name)), parent_(parent), pool_(pool) {}

XmlElement::~XmlElement() = default;

void XmlElement::TakeTree(XmlElement& other) {
  name_ = std::move(other.name_);
  text_ = std::move(other.text_);
  attrs_ = std::move(other.attrs_);
  children_ = std::move(other.children_);
  line_ = other.line_;
  ownedPool_ = std::move(other.ownedPool_);
  pool_ = ownedPool_.get();
  for (XmlElement* c : children_) c->parent_ = this;
  other.ownedPool_ = std::make_unique<Pool>();
  other.pool_ = other.ownedPool_.get();
  other.children_.clear();
}

bool XmlElement::NameIs(std::string_view name) const { return EqualNoCase(name_, name); }

std::string XmlElement::Path() const {
  std::vector<const XmlElement*> chain;
  for (const XmlElement* e = this; e; e = e->parent_) chain.push_back(e);
  std::string p;
  for (size_t i = chain.size(); i-- > 0;) {
    p += chain[i]->name_;
    if (i) p.push_back('/');
  }
  return p;
}

XmlElement& XmlElement::Add(std::string name) {
  XmlElement& e = pool_->New(std::move(name), this);
  children_.push_back(&e);
  return e;
}

XmlElement& XmlElement::Add(std::string name, std::string text) {
  XmlElement& e = Add(std::move(name));
  e.text_ = std::move(text);
  return e;
}

XmlElement& XmlElement::Add(std::string name, int64_t value) {
  return Add(std::move(name), FormatInt(value));
}

const XmlElement* XmlElement::Find(std::string_view name) const {
  for (size_t i = children_.size(); i-- > 0;)
    if (children_[i]->NameIs(name)) return children_[i];
  return nullptr;
}

XmlElement* XmlElement::Find(std::string_view name) {
  return const_cast<XmlElement*>(static_cast<const XmlElement*>(this)->Find(name));
}

std::string XmlElement::LookupText(std::string_view name, std::string_view def) const {
  const XmlElement* e = Find(name);
  return e ? e->text_ : std::string(def);
}

long long XmlElement::LookupInteger(std::string_view name, long long def, bool* malformed) const {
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

const std::string* XmlElement::Attribute(std::string_view name) const {
  for (const auto& a : attrs_)
    if (EqualNoCase(a.first, name)) return &a.second;
  return nullptr;
}

void XmlElement::SetAttribute(std::string name, std::string value) {
  for (auto& a : attrs_)
    if (EqualNoCase(a.first, name)) {
      a.second = std::move(value);
      return;
    }
  attrs_.emplace_back(std::move(name), std::move(value));
}

void XmlElement::Clear() {
  text_.clear();
  attrs_.clear();
  children_.clear();
  // A root's pool holds only its own descendants: free them.
  if (ownedPool_) {
    ownedPool_ = std::make_unique<Pool>();
    pool_ = ownedPool_.get();
  }
}

void XmlDocument::Clear() {
  root_.Clear();
  root_.SetName({});
}
