/*
 * Loads plug-in libraries, resolves their exported functions by name and passes calculations,
 * ribbon clicks and messages between them and the program. LoadPlugins fills the list and gives
 * the loss calculation one wrapper per entry; a wrapper fetches the entry point and calls it with
 * records converted to C structs. Whether a plug-in takes part is answered by CalcEnabled, from a
 * value frozen by PluginCalculationScope while any scope is alive. Messages come back through
 * PluginMessageCallback, which depends on the thread id and decimal separator that LoadPlugins
 * sets before it calls into a library.
 */
#include "engine/plugins.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/host.h"
#include "engine/plugin_records.h"
#include "platform/format.h"
#include "platform/translation.h"

namespace {

std::thread::id g_guiThread;     // the thread that loaded the plug-ins
char g_decimalSeparator = ',';   // of the number texts in plug-in messages
// Counts the living scopes of all threads together; above 0 the frozen flags apply.
std::atomic<int> g_scopeDepth{0};

// Longest text taken from a plug-in's message value.
constexpr size_t kMaxMessageText = 64 * 1024;

// The name a plug-in reports, read up to ZP_NAME_MAX bytes and cut at the last
// complete UTF-8 sequence; bytes that are no UTF-8 become "?".
std::string ReadName(const char* text) {
  if (!text) return {};
  // The bounded length keeps the read within ZP_NAME_MAX bytes even if the terminator is missing.
  const std::string raw(text, strnlen(text, ZP_NAME_MAX));
  std::string out;
  size_t i = 0;
  while (i < raw.size()) {
    const auto c = static_cast<unsigned char>(raw[i]);
    // The leading bits give the sequence length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0
    // gives 4. A continuation byte such as 0x80 gives 0, as it cannot start a character.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > raw.size()) break;  // cut off by the length limit
    bool ok = true;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(raw[i + k]) & 0xC0) != 0x80) ok = false;
    // Only the lead byte is replaced and the scan resumes right behind it, so 0xC3 followed by "A"
    // becomes "?A" and the letter survives.
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out.append(raw, i, len);
    i += len;
  }
  return out;
}

// A symbol carries no signature, so Fn must be the type the plug-in interface declares for that
// name.
template <class Fn>
Fn Lookup(const SharedLibrary& lib, const char* name) {
  return reinterpret_cast<Fn>(lib.Symbol(name));
}

// Wrappers can outlive the list entry. With the pointers cleared they find no entry point and
// return 0 instead of jumping into a released library.
void ClearEntryPoints(TZephalonPlugin& p) {
  p.fct_Create = nullptr;
  p.fct_Destroy = p.fct_Configure = p.fct_About = nullptr;
  p.fct_CalcPcond = p.fct_CalcPswon = p.fct_CalcPswoff = p.fct_CalcPswrec = nullptr;
  p.fct_SendMessage = nullptr;
}

// The loss calculation's view of a loaded plug-in.
class LoadedLossPlugin : public ILossPlugin {
 public:
  // Shared ownership keeps the entry object alive after the list is emptied, but not the library
  // loaded.
  explicit LoadedLossPlugin(std::shared_ptr<const TZephalonPlugin> p) : p_(std::move(p)) {}
  bool Enabled() const override { return p_->CalcEnabled(); }
  bool Has(LossEntry entry) const override { return p_->EntryPoint(entry) != nullptr; }
  // Converts all records for this single call. The entry point is tested first, so a missing one
  // costs no copying.
  double Call(LossEntry entry, double t, const TCircuitData& Circuit, const TDevice& Device,
              const TLossFraction& LossFraction, const TCalcSettings& Settings) override {
    const ZPCalcFn fn = p_->EntryPoint(entry);
    if (!fn) return 0;
    const PluginRecords records(Circuit, Device, LossFraction, Settings);
    return p_->Call(fn, t, records);
  }
  // Takes the records from Args, and asks for them only when there is a function to call.
  double Call(LossEntry entry, double t, PluginCallArgs& Args) override {
    const ZPCalcFn fn = p_->EntryPoint(entry);
    return fn ? p_->Call(fn, t, Args.Records()) : 0;
  }

 private:
  std::shared_ptr<const TZephalonPlugin> p_;
};

}  // namespace

ZPCalcFn TZephalonPlugin::EntryPoint(LossEntry entry) const {
  switch (entry) {
    case LossEntry::CalcPcond: return fct_CalcPcond;
    case LossEntry::CalcPswon: return fct_CalcPswon;
    case LossEntry::CalcPswoff: return fct_CalcPswoff;
    case LossEntry::CalcPswrec: return fct_CalcPswrec;
  }
  return nullptr;
}

bool TZephalonPlugin::CalcEnabled() const {
  // The acquire pairs with the release in the scope's constructor: a thread that sees the raised
  // depth also sees the flags stored before it, so the flag itself can be read relaxed.
  if (g_scopeDepth.load(std::memory_order_acquire) > 0) return calcEnabled_.load(std::memory_order_relaxed);
  return Enabled.load(std::memory_order_relaxed);
}

double TZephalonPlugin::Call(ZPCalcFn fn, double t, const PluginRecords& Records) const {
  if (!fn) return 0;
  return fn(t, Records.Circuit(), Records.Device(), Records.LossFraction(), Records.Settings());
}

std::vector<std::shared_ptr<TZephalonPlugin>>& ZephalonPlugins() {
  static std::vector<std::shared_ptr<TZephalonPlugin>> list;
  return list;
}

void LoadPlugins() {
  UnloadPlugins();
  g_guiThread = std::this_thread::get_id();
  g_decimalSeparator = UserDecimalSeparator();
  auto& list = ZephalonPlugins();
  const std::string folder = Host().PluginFolder();
  for (const std::string& file : ListLibraryFiles(folder, ".so")) {
    try {
      auto p = std::make_shared<TZephalonPlugin>();
      p->FileName = file;
      // Added before the library is opened, so a file that fails still takes a number and index
      // stays the position in the list.
      list.push_back(p);
      const int index = static_cast<int>(list.size()) - 1;
      if (p->Library.Open(file)) {
        p->Handle = p->Library.Handle();
        if (auto getName = Lookup<ZPGetNameFn>(p->Library, "DLLGetName")) p->Name = ReadName(getName());
        p->fct_Create = Lookup<ZPCreateFn>(p->Library, "DLLCreate");
        p->fct_Destroy = Lookup<ZPProcedureFn>(p->Library, "DLLDestroy");
        p->fct_Configure = Lookup<ZPProcedureFn>(p->Library, "DLLConfigure");
        p->fct_About = Lookup<ZPProcedureFn>(p->Library, "DLLAbout");
        p->fct_CalcPcond = Lookup<ZPCalcFn>(p->Library, "DLLCalcPcond");
        p->fct_CalcPswon = Lookup<ZPCalcFn>(p->Library, "DLLCalcPswon");
        p->fct_CalcPswoff = Lookup<ZPCalcFn>(p->Library, "DLLCalcPswoff");
        p->fct_CalcPswrec = Lookup<ZPCalcFn>(p->Library, "DLLCalcPswrec");
        p->fct_SendMessage = p->Library.Symbol("DLLSendMessage");
        // Called last, since a plug-in may send messages from inside this call.
        if (p->fct_Create) p->fct_Create(&PluginMessageCallback);
      }
      Host().AddPluginRibbonItems(index, p->Name);
    } catch (const std::exception&) {
      Host().ShowMessage(zt("Fehler bei Laden von Plugin ") + "\"" +
                         std::filesystem::path(file).filename().string() + "\"");
    }
  }
  std::vector<std::shared_ptr<ILossPlugin>> calc;
  for (const auto& p : list) calc.push_back(std::make_shared<LoadedLossPlugin>(p));
  SetLossPlugins(std::move(calc));
}

void UnloadPlugins() {
  // Withdraws the wrappers from the loss calculation before any library is released.
  SetLossPlugins({});
  auto& list = ZephalonPlugins();
  for (const auto& p : list) {
    if (!p || p->Handle == 0) continue;
    // Has to run while the code is still loaded; the pointers are cleared next and the library is
    // closed after that.
    if (p->fct_Destroy) p->fct_Destroy();
    ClearEntryPoints(*p);
    p->Library.Close();
    p->Handle = 0;
  }
  list.clear();
}

// Compares whole names, so number 1 does not match an item ending in 10. An empty result means
// there is no new down state to show.
std::optional<bool> PluginRibbonBtnClick(const std::string& ComponentName) {
  auto& list = ZephalonPlugins();
  for (size_t i = 0; i < list.size(); ++i) {
    TZephalonPlugin& p = *list[i];
    const std::string n = FormatInt(static_cast<long long>(i));
    if (ComponentName == "PluginConfigRibbonBtn" + n) {
      if (p.fct_Configure) p.fct_Configure();
      return std::nullopt;
    }
    if (ComponentName == "PluginAboutRibbonBtn" + n) {
      if (p.fct_About) p.fct_About();
      return std::nullopt;
    }
    if (ComponentName == "PluginEnabledRibbonBtn" + n) {
      // Changes only the live flag; calculations inside a scope keep the value they started with.
      const bool now = !p.Enabled.load();
      p.Enabled.store(now);
      return now;
    }
  }
  return std::nullopt;
}

std::string PluginVariantText(const ZPVariant* Value, char DecimalSeparator) {
  if (!Value) return {};
  switch (Value->Type) {
    case ZP_VARIANT_INTEGER: return FormatInt(Value->Value.Integer);
    case ZP_VARIANT_REAL: return FormatGeneral(Value->Value.Real, DecimalSeparator);
    case ZP_VARIANT_TEXT:
      if (!Value->Value.Text.Text) return {};
      // The given length counts, not a terminator, and is capped at 65536 bytes: a length of
      // 100000 yields the first 65536.
      return std::string(Value->Value.Text.Text,
                         std::min<uint64_t>(Value->Value.Text.Length, kMaxMessageText));
    case ZP_VARIANT_BOOLEAN: return Value->Value.Boolean ? "True" : "False";
    default: return {};
  }
}

std::string PluginMessageText(uint16_t Msg, const ZPVariant* Data1, const ZPVariant* Data2) {
  const char* br = "\n\r";
  return std::string("Pluginrückmeldung:") + br + br + "  MSG: " + FormatInt(Msg) + br + "Data1: " +
         PluginVariantText(Data1, g_decimalSeparator) + br + "Data2: " +
         PluginVariantText(Data2, g_decimalSeparator);
}

extern "C" void PluginMessageCallback(uint16_t Msg, const ZPVariant* Data1, const ZPVariant* Data2) {
  try {
    // The text is complete before the thread is checked, so a queued message holds no pointer into
    // the plug-in's memory.
    const std::string text = PluginMessageText(Msg, Data1, Data2);
    if (std::this_thread::get_id() == g_guiThread) Host().ShowMessage(text);
    else Host().QueueMessage(text);
  } catch (...) {
    // Nothing may unwind into the plug-in.
  }
}

// Stores the flags first and raises the depth afterwards, so readers switch over only when the
// values are ready. A nested scope finds a depth above 0 and leaves them alone.
PluginCalculationScope::PluginCalculationScope() {
  if (g_scopeDepth.load(std::memory_order_acquire) == 0)
    for (const auto& p : ZephalonPlugins()) p->calcEnabled_.store(p->Enabled.load());
  g_scopeDepth.fetch_add(1, std::memory_order_acq_rel);
}

// When the last scope ends the depth is 0 again and CalcEnabled returns to the live flag.
PluginCalculationScope::~PluginCalculationScope() { g_scopeDepth.fetch_sub(1, std::memory_order_acq_rel); }
