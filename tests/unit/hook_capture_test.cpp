// The hook library's portable parts: reading callers' records of every
// version, and sizing the instructions moved out of the way of a jump.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "hook/notify_capture.h"
#include "hook/x86_prologue.h"

namespace corvelle::hook {
namespace {

constexpr const RecordLayout& k32 = kRecordLayout32;
constexpr const RecordLayout& k64 = kRecordLayout64;
constexpr std::uint32_t kTipOffset = kRecordLayout32.tip;

void Put(std::vector<std::uint8_t>& bytes, std::uint32_t offset, std::uint64_t value,
         std::size_t size) {
  std::memcpy(bytes.data() + offset, &value, size);
}

// A caller's record of `cbSize` bytes laid out as `layout`, followed by bytes
// the caller does not own. Alignment gaps hold garbage, and 64-bit handles
// have high bits set, which the report must drop.
std::vector<std::uint8_t> CallerRecord(std::uint32_t cbSize, std::uint32_t flags,
                                       const RecordLayout& layout = k32) {
  std::vector<std::uint8_t> bytes(std::max(cbSize, layout.tip) + 1024, 0xEE);
  if (cbSize > layout.tip) std::memset(bytes.data() + layout.tip, 0, cbSize - layout.tip);
  const std::size_t handle = &layout == &k64 ? 8 : 4;
  Put(bytes, 0, cbSize, 4);
  Put(bytes, layout.window, 0xABCD000000001234ull, handle);
  Put(bytes, layout.iconId, 7, 4);
  Put(bytes, layout.flags, flags, 4);
  Put(bytes, layout.callbackMessage, 0x8001, 4);
  Put(bytes, layout.icon, 0xFFFF000000005678ull, handle);
  return bytes;
}

void PutAnsiTip(std::vector<std::uint8_t>& bytes, const std::string& tip,
                const RecordLayout& layout = k32) {
  std::memcpy(bytes.data() + layout.tip, tip.data(), tip.size());
}

void PutWideTip(std::vector<std::uint8_t>& bytes, const std::u16string& tip,
                const RecordLayout& layout = k32) {
  std::memcpy(bytes.data() + layout.tip, tip.data(), tip.size() * 2);
}

// Latin-1 stands in for the system's code page.
std::size_t Latin1(const char* text, std::size_t length, char16_t* out, std::size_t capacity) {
  std::size_t i = 0;
  for (; i < length && i < capacity; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return i;
}

std::u16string Tip(const TrayNotifyRecord& record) { return std::u16string(record.szTip); }

TrayNotifyRecord Capture(std::uint32_t message, const std::vector<std::uint8_t>& bytes,
                         CharWidth width, const RecordLayout& layout = k32,
                         std::uint32_t readable = 0xFFFFFFFFu) {
  return CaptureCall(message, bytes.data(), width, layout, Latin1, readable);
}

struct Known {
  const char* bitness;
  const RecordLayout* layout;
  std::uint32_t cbSize;
  CharWidth width;
};
// Every record size the shell knows, for both bitnesses.
const std::vector<Known>& EveryKnownRecord() {
  static const std::vector<Known> all = [] {
    std::vector<Known> cases;
    for (const RecordLayout* layout : {&k32, &k64}) {
      const char* bitness = layout == &k32 ? "32" : "64";
      for (std::uint32_t size : layout->ansiSizes) {
        cases.push_back({bitness, layout, size, CharWidth::kAnsi});
      }
      for (std::uint32_t size : layout->wideSizes) {
        cases.push_back({bitness, layout, size, CharWidth::kWide});
      }
    }
    return cases;
  }();
  return all;
}

TEST(HookCapture, ReadsTheHeaderOfEveryVersionAndBitness) {
  for (const Known& c : EveryKnownRecord()) {
    SCOPED_TRACE(std::string(c.bitness) + "-bit, " + std::to_string(c.cbSize));
    auto bytes = CallerRecord(c.cbSize, 7, *c.layout);
    if (c.width == CharWidth::kAnsi) {
      PutAnsiTip(bytes, "tip", *c.layout);
    } else {
      PutWideTip(bytes, u"tip", *c.layout);
    }
    const TrayNotifyRecord record = Capture(1, bytes, c.width, *c.layout);
    EXPECT_EQ(record.NotifyMessage, 1u);
    EXPECT_EQ(record.cbSize, c.cbSize);
    EXPECT_EQ(record.hWnd, 0x1234u) << "the low 32 bits of the handle";
    EXPECT_EQ(record.uID, 7);
    EXPECT_EQ(record.uFlags, 7u);
    EXPECT_EQ(record.uCallbackMessage, 0x8001u);
    EXPECT_EQ(record.hIcon, 0x5678u);
    EXPECT_EQ(Tip(record), u"tip");
    EXPECT_EQ(record.Header, 0u);
    EXPECT_EQ(RecordWindow(bytes.data(), c.cbSize, *c.layout), 0x1234u);
    EXPECT_EQ(RecordIconId(bytes.data(), c.cbSize, *c.layout), 7u);
  }
}

TEST(HookCapture, ADeclaredVersionTravelsInTheHeaderWhenTheRecordHoldsIt) {
  for (const Known& c : EveryKnownRecord()) {
    SCOPED_TRACE(std::string(c.bitness) + "-bit, " + std::to_string(c.cbSize));
    auto bytes = CallerRecord(c.cbSize, 0, *c.layout);
    const bool holdsVersion = c.cbSize != c.layout->Sizes(c.width)[0];
    // The first version ends before uVersion: what lies there is not the caller's.
    Put(bytes, c.layout->VersionOffset(c.width), 4, 4);
    TrayNotifyRecord record = Capture(kNotifySetVersion, bytes, c.width, *c.layout);
    EXPECT_EQ(record.NotifyMessage, kNotifySetVersion);
    EXPECT_EQ(record.hWnd, 0x1234u);
    EXPECT_EQ(record.uID, 7);
    EXPECT_EQ(record.Header, holdsVersion ? 4u : 0u);
    // The same field is the balloon's time-out in the other calls.
    EXPECT_EQ(Capture(1, bytes, c.width, *c.layout).Header, 0u);
  }
  // A record cut short by unreadable memory reports no version.
  auto bytes = CallerRecord(508, 0);
  Put(bytes, k32.ansiVersion, 4, 4);
  EXPECT_EQ(Capture(kNotifySetVersion, bytes, CharWidth::kAnsi, k32, 400).Header, 0u);
  EXPECT_EQ(Capture(kNotifySetVersion, bytes, CharWidth::kAnsi, k32, 420).Header, 4u);
}

TEST(HookCapture, TipIsCutTo63UnitsFromEitherWidthAndVersion) {
  const std::string longAnsi(127, 'a');
  const std::u16string longWide(127, u'w');
  for (std::uint32_t cbSize : {88u, 488u, 508u}) {
    auto bytes = CallerRecord(cbSize, 4);
    PutAnsiTip(bytes, longAnsi.substr(0, cbSize == 88 ? 63 : 127));
    EXPECT_EQ(Tip(Capture(0, bytes, CharWidth::kAnsi)), std::u16string(63, u'a'));
  }
  for (std::uint32_t cbSize : {152u, 936u, 956u}) {
    auto bytes = CallerRecord(cbSize, 4);
    PutWideTip(bytes, longWide.substr(0, cbSize == 152 ? 63 : 127));
    EXPECT_EQ(Tip(Capture(0, bytes, CharWidth::kWide)), std::u16string(63, u'w'));
  }
}

TEST(HookCapture, TipWithoutNulStopsAtTheEndOfTheCallersField) {
  // A first-version record whose 64 tip bytes are all text: nothing past the
  // record (filled with 0xEE here) may leak into the report.
  auto bytes = CallerRecord(88, 4);
  std::memset(bytes.data() + kTipOffset, 'x', 64);
  EXPECT_EQ(Tip(Capture(0, bytes, CharWidth::kAnsi)), std::u16string(63, u'x'));

  auto shortTip = CallerRecord(88, 4);
  PutAnsiTip(shortTip, "caf\xE9");
  EXPECT_EQ(Tip(Capture(0, shortTip, CharWidth::kAnsi)), u"caf\u00E9");
}

TEST(HookCapture, NeverSplitsASurrogatePair) {
  auto bytes = CallerRecord(956, 4);
  std::u16string tip(62, u'a');
  tip += u"\U0001F600";  // units 62 and 63
  PutWideTip(bytes, tip);
  EXPECT_EQ(Tip(Capture(0, bytes, CharWidth::kWide)), std::u16string(62, u'a'));
}

TEST(HookCapture, FieldsWhoseFlagIsClearAreSentAsZero) {
  auto bytes = CallerRecord(956, 0);
  PutWideTip(bytes, u"stale");
  const TrayNotifyRecord record = Capture(2, bytes, CharWidth::kWide);
  EXPECT_EQ(record.hWnd, 0x1234u);
  EXPECT_EQ(record.uID, 7);
  EXPECT_EQ(record.uCallbackMessage, 0u);
  EXPECT_EQ(record.hIcon, 0u);
  EXPECT_EQ(Tip(record), u"");
}

TEST(HookCapture, AnUnknownSizeIsReadAsTheFirstVersionLikeTheShellDoes) {
  // Under 12 bytes the shell still takes hWnd and uID from the first version;
  // so does the report, within the bytes that are there to be read.
  auto tiny = CallerRecord(88, 7);
  const std::uint32_t cbSize = 8;
  std::memcpy(tiny.data(), &cbSize, sizeof cbSize);
  PutAnsiTip(tiny, "tiny");
  TrayNotifyRecord record = Capture(0, tiny, CharWidth::kAnsi);
  EXPECT_EQ(record.cbSize, 8u) << "the caller's own size is passed on";
  EXPECT_EQ(record.hWnd, 0x1234u);
  EXPECT_EQ(record.uID, 7);
  EXPECT_EQ(record.hIcon, 0x5678u);
  EXPECT_EQ(Tip(record), u"tiny");
  record = Capture(0, tiny, CharWidth::kAnsi, k32, 16);
  EXPECT_EQ(record.uFlags, 7u);
  EXPECT_EQ(record.hIcon, 0u) << "nothing past the readable bytes";
  EXPECT_EQ(Tip(record), u"");

  struct Case {
    std::uint32_t cbSize;
    CharWidth width;
    std::uint32_t reads;
  };
  for (const Case& c : {Case{0, CharWidth::kAnsi, 88}, Case{100, CharWidth::kAnsi, 88},
                        Case{500, CharWidth::kAnsi, 88}, Case{504, CharWidth::kAnsi, 504},
                        Case{100, CharWidth::kWide, 152}, Case{940, CharWidth::kWide, 152},
                        Case{4000, CharWidth::kWide, 152}, Case{952, CharWidth::kWide, 952}}) {
    EXPECT_EQ(ShellReadSize(c.cbSize, c.width, k32), c.reads) << c.cbSize;
  }
  EXPECT_EQ(TipCapacity(0, CharWidth::kWide, k32), 0u);
  EXPECT_EQ(TipCapacity(100, CharWidth::kWide, k32), 38u);
  EXPECT_EQ(TipCapacity(488, CharWidth::kAnsi, k32), 128u);
}

// A record placed so that the first version ends at an unreadable page: any
// byte read past what the shell reads faults.
class GuardedRecord {
 public:
  GuardedRecord(std::uint32_t shellSize, std::uint32_t cbSize) {
    const long page = ::sysconf(_SC_PAGESIZE);
    pages_ = static_cast<std::uint8_t*>(
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::mprotect(pages_ + page, page, PROT_NONE);
    size_ = 2 * page;
    record_ = pages_ + page - shellSize;
    std::memset(record_, 'x', shellSize);  // the tip has no NUL in it
    const std::uint32_t header[] = {cbSize, 0x1234, 7, kFlagTip, 0, 0};
    std::memcpy(record_, header, sizeof header);
  }
  ~GuardedRecord() { ::munmap(pages_, size_); }
  GuardedRecord(const GuardedRecord&) = delete;
  GuardedRecord& operator=(const GuardedRecord&) = delete;
  const std::uint8_t* data() const { return record_; }

 private:
  std::uint8_t* pages_ = nullptr;
  std::size_t size_ = 0;
  std::uint8_t* record_ = nullptr;
};

TEST(HookCapture, AnUnknownSizeNeverReadsPastTheFirstVersion) {
  // Sizes that claim the long tip: before, the report read up to 280 bytes.
  for (std::uint32_t cbSize : {940u, 1000u, 0x10000u}) {
    GuardedRecord wide(152, cbSize);
    const TrayNotifyRecord record = CaptureCall(0, wide.data(), CharWidth::kWide, k32, Latin1);
    EXPECT_EQ(record.uID, 7);
    EXPECT_EQ(Tip(record).size(), 63u);
  }
  GuardedRecord ansi(88, 500);
  EXPECT_EQ(Tip(CaptureCall(0, ansi.data(), CharWidth::kAnsi, k32, Latin1)).size(), 63u);
}

TEST(HookCapture, AddModifyDeleteAndSetVersionAreReported) {
  EXPECT_TRUE(IsReportedMessage(0));
  EXPECT_TRUE(IsReportedMessage(1));
  EXPECT_TRUE(IsReportedMessage(2));
  EXPECT_FALSE(IsReportedMessage(3));  // set focus
  EXPECT_TRUE(IsReportedMessage(4));   // set version
  EXPECT_FALSE(IsReportedMessage(5));
  EXPECT_FALSE(IsReportedMessage(0xFFFFFFFF));
}

struct Prologue {
  const char* name;
  std::vector<std::uint8_t> code;
  std::size_t movable;  // for a five-byte jump; 0: refused
};

TEST(HookPrologue, MovesWholeInstructionsOrRefuses) {
  const std::vector<Prologue> cases = {
      // The stack-realigning start of the shell's entries under Wine.
      {"realign", {0x8D, 0x4C, 0x24, 0x04, 0x83, 0xE4, 0xF0, 0xFF, 0x71, 0xFC}, 7},
      // The hot-patchable start of Windows' own libraries.
      {"hot patch", {0x8B, 0xFF, 0x55, 0x8B, 0xEC, 0x83, 0xEC, 0x10}, 5},
      {"frame", {0x55, 0x89, 0xE5, 0x57, 0x56, 0x53}, 5},
      {"sub esp", {0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 6},
      {"seh", {0x64, 0xA1, 0x00, 0x00, 0x00, 0x00, 0x50}, 6},
      {"push imm", {0x6A, 0x10, 0x68, 0x00, 0x10, 0x00, 0x00}, 7},
      {"sib disp32", {0x8B, 0x04, 0x25, 0x00, 0x00, 0x00, 0x00}, 7},
      {"import thunk", {0xFF, 0x25, 0x00, 0x10, 0x00, 0x10}, 6},
      {"call rel32", {0x55, 0xE8, 0x00, 0x00, 0x00, 0x00}, 0},
      {"short jump", {0xEB, 0x05, 0x90, 0x90, 0x90, 0x90}, 0},
      {"already patched", {0xE9, 0x00, 0x00, 0x00, 0x00}, 0},
      {"ends early", {0x31, 0xC0, 0xC3, 0x90, 0x90, 0x90}, 0},
      {"register jump ends early", {0xFF, 0xE0, 0x90, 0x90, 0x90, 0x90}, 0},
      {"two-byte opcode", {0x0F, 0xB6, 0xC0, 0x90, 0x90, 0x90}, 0},
  };
  for (const Prologue& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> code = c.code;
    code.resize(32, 0xCC);
    EXPECT_EQ(MovableLength(code.data(), 5), c.movable);
  }
}

}  // namespace
}  // namespace corvelle::hook
