/*
 * Parses .mo files into a map and publishes one catalogue for zt to consult. A catalogue is filled
 * before SetActiveCatalogue shares it and is read-only from then on, so lookups take no lock.
 */
#include "platform/translation.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

bool MoCatalogue::Load(const std::string& path) {
  map_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadFromBytes(bytes);
}

bool MoCatalogue::LoadFromBytes(std::string_view b) {
  map_.clear();
  if (b.size() < 28) return false;
  auto rd = [&](size_t off, bool swap) -> uint32_t {
    uint32_t v;
    // memcpy allows offsets that are not aligned to four bytes.
    std::memcpy(&v, b.data() + off, 4);
    if (swap) v = __builtin_bswap32(v);
    return v;
  };
  uint32_t magic = rd(0, false);
  bool swap;
  if (magic == 0x950412deu) swap = false;
  else if (magic == 0xde120495u) swap = true;
  else return false;
  const uint32_t n = rd(8, swap), origOff = rd(12, swap), transOff = rd(16, swap);
  // The sum is formed in 64 bits; in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass.
  auto inRange = [&](uint64_t off, uint64_t len) { return off + len <= b.size(); };
  if (!inRange(origOff, uint64_t(n) * 8) || !inRange(transOff, uint64_t(n) * 8)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t ol = rd(origOff + 8 * i, swap), oo = rd(origOff + 8 * i + 4, swap);
    uint32_t tl = rd(transOff + 8 * i, swap), to = rd(transOff + 8 * i + 4, swap);
    if (!inRange(oo, ol) || !inRange(to, tl)) {
      // Drops the entries read so far, so a damaged file never leaves a partial catalogue.
      map_.clear();
      return false;
    }
    std::string key(b.substr(oo, ol));
    if (key.empty()) continue;  // header entry
    key = key.substr(0, key.find('\0'));  // singular of a plural entry
    if (key.find('\004') != std::string::npos) continue;  // contexts are not used
    std::string val(b.substr(to, tl));
    val = val.substr(0, val.find('\0'));
    // Untranslated entries are left out, so zt falls back to the German text. For duplicate keys,
    // emplace keeps the first.
    if (!val.empty()) map_.emplace(std::move(key), std::move(val));
  }
  return true;
}

const std::string* MoCatalogue::Find(std::string_view msgid) const {
  auto it = map_.find(msgid);
  return it == map_.end() ? nullptr : &it->second;
}

namespace {
std::atomic<const MoCatalogue*> g_active{nullptr};
std::mutex g_keepMutex;
std::vector<std::shared_ptr<const MoCatalogue>>& Kept() {
  static std::vector<std::shared_ptr<const MoCatalogue>> v;
  return v;
}
}  // namespace

void SetActiveCatalogue(std::shared_ptr<const MoCatalogue> cat) {
  std::lock_guard<std::mutex> lock(g_keepMutex);
  // Entries are never removed, because a reader may still hold the raw pointer from
  // ActiveCatalogue; each switch therefore keeps its catalogue in memory.
  if (cat) Kept().push_back(cat);
  // The release store pairs with the acquire load in ActiveCatalogue, so a reader that sees the
  // pointer also sees the filled map.
  g_active.store(cat.get(), std::memory_order_release);
}

const MoCatalogue* ActiveCatalogue() { return g_active.load(std::memory_order_acquire); }

std::string zt(const char* german) {
  const MoCatalogue* c = ActiveCatalogue();
  if (c) {
    if (const std::string* t = c->Find(german)) return *t;
  }
  return german;
}

std::string zt(const std::string& german) { return zt(german.c_str()); }
