#pragma once
// A small XML document: elements with a name, a text and ordered children
// (attributes kept for the formats that use them), read from and written to
// files in the form our data files use.
//
// - Element names are matched without regard to (ASCII) case and may begin
//   with a digit or "-" (curve sets are named by temperature, list items by
//   GUID), which general XML libraries refuse.
// - Texts are kept as written (leading blanks, CR LF); a text made only of
//   blanks, tabs and line breaks reads as empty.
// - Reading decodes the five named entities and decimal/hexadecimal character
//   references (a surrogate pair of references is joined); a DTD is refused and
//   no other entity is expanded.
// - Input: UTF-8 (with or without byte-order mark), UTF-16 LE/BE, ISO-8859-1
//   and Windows-1252 as the byte-order mark or the declaration says; without
//   either, UTF-8 with a fall-back to Windows-1252. A file marked or declared
//   UTF-8 that holds an invalid sequence is refused, naming the line of the
//   first bad byte. NUL characters (also as references) are refused.
// - Attribute names are matched exactly; element names without regard to case.
// - Output: UTF-8 with byte-order mark and declaration, two blanks of
//   indentation per level, CR LF line ends; every character from 128 and the
//   control characters other than tab, LF and CR as character references.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/calcerror.h"

// A file that cannot be read, is no well-formed document of ours, or cannot be
// written. The message names the file and, for malformed input, the line.
class XmlError : public ZephalonError {
 public:
  using ZephalonError::ZephalonError;
  const char* KindName() const noexcept override { return "XmlError"; }
};

class XmlElement {
  struct Pool;
  struct Extra;

 public:
  // A stand-alone element: the root of a tree of its own.
  explicit XmlElement(std::string_view name = {});
  ~XmlElement();
  XmlElement(const XmlElement&) = delete;
  XmlElement& operator=(const XmlElement&) = delete;

  std::string_view Name() const { return name_; }
  void SetName(std::string_view name);
  // Name equal to `name` without regard to ASCII case.
  bool NameIs(std::string_view name) const;

  std::string_view Text() const { return text_; }
  void SetText(std::string_view text);

  // Line of the start tag in the file read (0 for elements built in memory).
  int Line() const { return line_; }
  const XmlElement* Parent() const { return parent_; }
  // "Root/Child/Grandchild", for messages.
  std::string Path() const;
  // The path and, for a read element, its line, as messages name an element.
  std::string Location() const;

  // Children in document order.
  size_t ChildCount() const { return children_.size(); }
  XmlElement& Child(size_t index) { return *children_[index]; }
  const XmlElement& Child(size_t index) const { return *children_[index]; }

  // Appends a child and returns it, for adding grandchildren.
  XmlElement& Add(std::string_view name);
  XmlElement& Add(std::string_view name, std::string_view text);
  XmlElement& Add(std::string_view name, int64_t value);

  // The last child of that name (any case), or nullptr. Never creates one.
  // An element with many children indexes them by name at the first lookup,
  // so lookups in a loop over the children stay cheap.
  const XmlElement* Find(std::string_view name) const;
  XmlElement* Find(std::string_view name);

  // Named lookups with a default. A missing child gives the default; so does
  // a child whose text is no number, and then *malformed is set (when given).
  std::string LookupText(std::string_view name, std::string_view def) const;
  long long LookupInteger(std::string_view name, long long def, bool* malformed = nullptr) const;
  double LookupFloat(std::string_view name, double def, bool* malformed = nullptr,
                     std::string_view separators = ",.") const;

  // Strict conversions of this element's text; a text that is no number of
  // that kind throws ConversionError naming the element and its line.
  long long IntegerValue() const;
  double FloatValue(std::string_view separators = ",.") const;

  // Attributes in document order. Attribute names are matched exactly: names
  // that differ in case are different attributes.
  const std::vector<std::pair<std::string, std::string>>& Attributes() const;
  // Value of the attribute of that name, or nullptr.
  const std::string* Attribute(std::string_view name) const;
  void SetAttribute(std::string name, std::string value);

  // Removes text, attributes and children; keeps the name. (On an element
  // inside a tree the removed children's memory returns with the tree.)
  void Clear();

  // Elements of a tree live in one pool owned by the tree's root, so building
  // and freeing a large document costs one allocation per block of elements;
  // the pool also holds the names and texts, in blocks of characters.
  struct PoolKey {
   private:
    friend struct XmlElement::Pool;
    PoolKey() = default;
  };
  XmlElement(PoolKey, std::string_view name, XmlElement* parent);

 private:
  friend class XmlParser;
  friend class XmlDocument;
  // Takes over the content and the tree of `other` (a stand-alone root).
  void TakeTree(XmlElement& other);
  Pool& TreePool();
  // A node of `pool` whose parent is `parent`, not yet among its children.
  static XmlElement& NewNode(Pool& pool, std::string_view name, XmlElement* parent);
  static std::string_view StoreIn(Pool& pool, std::string_view s);
  Extra& MakeExtra() const;
  void DropIndex();
  void TakeAttributes(std::vector<std::pair<std::string, std::string>>&& attrs);

  // Kept small: a document holds one of these per element. Name and text
  // point into the tree's pool.
  std::string_view name_;
  std::string_view text_;
  std::vector<XmlElement*> children_;
  XmlElement* parent_ = nullptr;
  // Attributes, the name index and (on a root) the pool; most elements have none.
  mutable std::unique_ptr<Extra> extra_;
  int line_ = 0;
};

class XmlDocument {
 public:
  // Files larger than this are refused before they are read.
  static constexpr size_t kMaxInputBytes = size_t(128) << 20;
  // Deeper nesting is refused.
  static constexpr int kMaxDepth = 256;
  // A document with more elements is refused: no file of ours needs as many,
  // and the bound keeps the memory of a document within a few times the
  // input limit whatever the file's shape.
  static constexpr size_t kMaxElements = size_t(4) << 20;

  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  XmlElement& Root() { return root_; }
  const XmlElement& Root() const { return root_; }

  // Empties the root element (name included).
  void Clear();

  // Replaces the document by the file's content; on any failure the document
  // is left as it was and XmlError is thrown.
  void LoadFromFile(const std::string& path);
  // The same for bytes in memory; `source` names them in messages.
  void LoadFromBytes(std::string_view bytes, const std::string& source = {});

  // The document as file bytes (byte-order mark, declaration, body).
  std::string SaveToBytes() const;
  // Writes a temporary file in the target's folder and renames it over the
  // target, so a failed save leaves an existing file untouched.
  void SaveToFile(const std::string& path) const;

 private:
  XmlElement root_;
};

// Writes `bytes` to `path` through a temporary file in the same folder that is
// renamed over the target. Throws XmlError with the reason.
void WriteFileReplacing(const std::string& path, std::string_view bytes);

// Text escaped as our files write it (see the header comment).
std::string XmlEscape(std::string_view utf8);
// Converts file bytes to UTF-8 by byte-order mark and declaration.
std::string XmlDecodeToUtf8(std::string_view bytes);
