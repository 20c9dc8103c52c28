#pragma once
// Translation of the German source texts. Every user-visible text passes through
// zt(); the German text is the catalogue key and is returned unchanged while no
// catalogue is active (German needs none).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

// A GNU .mo catalogue (both byte orders; plural entries keep their first form).
class MoCatalogue {
 public:
  // Reads the file; false (and an empty catalogue) when it is no .mo file.
  bool Load(const std::string& path);
  bool LoadFromBytes(std::string_view bytes);
  const std::string* Find(std::string_view msgid) const;
  size_t size() const { return map_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> map_;
};

// Makes `cat` the active catalogue (nullptr: German). Call on the GUI thread
// while no worker runs; earlier catalogues stay alive so texts handed out stay valid.
void SetActiveCatalogue(std::shared_ptr<const MoCatalogue> cat);
const MoCatalogue* ActiveCatalogue();

// The translation function. Returns the translated text or the text itself.
std::string zt(const char* german);
std::string zt(const std::string& german);
