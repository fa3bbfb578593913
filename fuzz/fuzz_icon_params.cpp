// Arbitrary registry content under the remembered icon parameters' key:
// loading must keep the list's rules (no executable twice, ascending order,
// no blank name), and what is loaded must survive a save and a second load.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/dates.h"
#include "support/registry.h"
#include "tests/unit/fakes/fake_platform.h"
#include "tray/icon_params.h"

namespace {

using namespace corvelle;

// `kPath` is the path handed to the fake registry's SetValue under HKEY_CURRENT_USER; `kKeyPath`,
// with its leading backslash, is the form given to the load and save calls.
constexpr std::string_view kPath = "Software\\Wystan\\Corvelle\\TrayIconManager\\AutoHideFiles";
constexpr std::string_view kKeyPath =
    "\\Software\\Wystan\\Corvelle\\TrayIconManager\\AutoHideFiles";

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  // Past the end this returns 0, so every read after the input runs out yields zeros instead of
  // failing.
  std::uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
  // A length byte, then that many bytes.
  std::string Text() {
    std::string text;
    // The length byte is read first and the text stops early when the input ends, e.g. the bytes
    // 03 'a' then the end give "a".
    for (std::size_t length = Byte(); length > 0 && !Empty(); --length) {
      text += static_cast<char>(Byte());
    }
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void Check(bool condition) {
  // std::abort makes the fuzzer record the input as a failure.
  if (!condition) std::abort();
}

void CheckRules(fake::FakeSystem& system, TIconParams& params) {
  for (int i = 0; i < params.Count(); ++i) {
    const TQvIconParam& entry = params.Items(i);
    // Each name must hold at least one character that is not whitespace.
    Check(entry.ExeName.find_first_not_of(" \t\r\n") != std::string::npos);
    if (i > 0) Check(params.Items(i - 1).Order <= entry.Order);
    int found = -1;
    // Looking a name up must find the entry at its own place, and no earlier entry may have the
    // same name under the fake system's AnsiSameText.
    Check(params.FindByExeName(entry.ExeName, found) && found == i);
    for (int j = 0; j < i; ++j) Check(!system.AnsiSameText(params.Items(j).ExeName, entry.ExeName));
  }
}

// Numbers read back from text write the same text again.
void CheckNumberText(const std::string& text, char separator) {
  try {
    const double value = StrToFloat(text, separator);
    const std::string written = FloatToStr(value, separator);
    // Once written, a number must read back and write as the same text; text that cannot be
    // converted is skipped by the catches.
    Check(FloatToStr(StrToFloat(written, separator), separator) == written);
  } catch (const EConvertError&) {
  }
  try {
    Check(StrToInt(std::to_string(StrToInt(text))) == StrToInt(text));
  } catch (const EConvertError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kSubKeys[] = {"0", "1", "2", "10", " ", "a", "A"};
  static const char* const kValues[] = {"ExeName",   "Order",          "IconState",
                                        "ClassName", "LastAccessTime", "Other"};
  static const std::uint32_t kTypes[] = {reg::REG_SZ, reg::REG_SZ, reg::REG_EXPAND_SZ,
                                         reg::REG_DWORD, reg::REG_BINARY};

  fake::FakePlatform fake;
  Input input(data, size);
  // The low bit of the first byte picks the decimal separator that the fake system reports.
  fake.system.decimalSeparator = (input.Byte() & 1) != 0 ? ',' : '.';
  const char separator = fake.system.decimalSeparator;
  TIconParams params(fake);
  // Zero to two entries exist before loading, so loading also meets a list that already has items;
  // odd numbers pass true as the third argument.
  for (int known = input.Byte() % 3; known > 0; --known) {
    params.FindOrAdd("KNOWN" + std::to_string(known) + ".EXE", "", (known & 1) != 0);
  }

  while (!input.Empty()) {
    const std::uint8_t selector = input.Byte();
    // With the high bit set the subkey name comes from the input; otherwise it is one of the seven
    // fixed names.
    const std::string subKey = selector & 0x80 ? input.Text() : kSubKeys[selector % 7];
    // An empty name, or one holding a backslash, is skipped before it can become part of a
    // registry path.
    if (subKey.find('\\') != std::string::npos || subKey.empty()) continue;
    const std::string path = std::string(kPath) + "\\" + subKey;
    const char* name = kValues[input.Byte() % 6];
    const std::uint32_t type = kTypes[input.Byte() % 5];
    std::string text = input.Text();
    CheckNumberText(text, separator);
    // Every type but REG_BINARY gets a terminating null, as registry strings carry one.
    if (type != reg::REG_BINARY) text += '\0';
    fake.registry.SetValue(reg::HKEY_CURRENT_USER, path, name, type, text);
  }

  TRegIniFile reader(fake.registry, reg::KEY_READ);
  params.LoadFromRegistry(&reader, kKeyPath);
  CheckRules(fake.system, params);
  // Loading must close every registry handle it opened.
  Check(fake.registry.OpenHandles() == 0);

  TQvRegIniFile writer(fake.registry, reg::KEY_ALL_ACCESS);
  params.SaveToRegistry(&writer, kKeyPath);
  TIconParams loaded(fake);
  loaded.LoadFromRegistry(&reader, kKeyPath);
  CheckRules(fake.system, loaded);
  Check(loaded.Count() == params.Count());
  for (int i = 0; i < loaded.Count(); ++i) {
    const TQvIconParam& a = params.Items(i);
    const TQvIconParam& b = loaded.Items(i);
    // After a save and a second load, orders must run 0, 1, 2…; ClassName is compared only up to
    // its first null, which is where the saved string ends.
    Check(a.ExeName == b.ExeName && a.IconState == b.IconState && b.Order == i &&
          a.ClassName.substr(0, a.ClassName.find('\0')) == b.ClassName &&
          FloatToStr(a.LastAccessTime, separator) == FloatToStr(b.LastAccessTime, separator));
  }
  Check(fake.registry.OpenHandles() == 0);
  return 0;
}
