// Feeds arbitrary sequences of WM_COPYDATA blocks, mixed with the program's
// own doings (hides, shows, clicks, restores, timers, dead owners, and event
// handlers that drop icons), into one captured-icon list, and checks after
// every step that the list is still whole:
//  - no two captured icons share (hWnd, uID);
//  - Count is the number of icons held, and every held icon owns one copy of
//    its owner's icon at most;
//  - every event index is valid when the event is raised;
//  - every answer is 0 or 1;
//  - a picture made from pixels that travelled with a report has the size
//    they gave, within the bound, and goes with its icon.
// Reports may carry an icon's pixels after the record, whole, cut, padded
// or lying about their size, while the system lends icons or does not.
// Sanitizers catch the rest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/unit/fakes/fake_platform.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "intake invariant broken: %s\n", what);
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return word;
  }
  // Up to `count` bytes, fewer at the end of the input.
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    count = std::min(count, size_ - std::min(pos_, size_));
    std::vector<std::uint8_t> bytes(data_ + pos_, data_ + pos_ + count);
    pos_ += count;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

enum class HandlerMode : std::uint8_t { kWatch, kDropNamed, kDropFirst, kSort, kThrow };
constexpr int kHandlerModes = 5;

constexpr std::uint32_t kOwnIconID = 6454667;

class Harness {
 public:
  explicit Harness(std::uint8_t config) {
    fake.system.platformId = (config & 1) ? 2 : 1;
    fake.system.executablePath = "C:\\Corvelle\\corvelle.exe";
    list = std::make_unique<TQvOwnedTrayIconListEx>(fake);
    list->ExcludeIcon.ExeName = fake.system.executablePath;
    list->ExcludeIcon.IconID = kOwnIconID;
    list->AutoSort = (config & 2) != 0;
    list->AddNewIconToBegin = (config & 4) != 0;
    list->SetInactiveInterval((config >> 3) * 100);
    listWindow = list->Handle();
    list->OwnedTrayIconChanged = [this](TQvOwnedTrayIconList& sender, int index,
                                        TQvOwnedTrayIconOper oper) {
      Check(index >= 0 && index < sender.Count(), "changed-event index out of range");
      Check(static_cast<int>(oper) <= 2, "unknown operation");
      OnEvent(sender, index);
    };
    list->OwnedTrayIconAfterDelete = [](TQvOwnedTrayIconList& sender, int index) {
      Check(index >= 0 && index <= sender.Count(), "after-delete index out of range");
    };
    for (const char* exe : {"C:\\Corvelle\\corvelle.exe", "C:\\Windows\\VOLUME.EXE",
                            "C:\\Mail\\mail.exe", "C:\\X\\Clock.exe"}) {
      windows.push_back(fake.AddProgramWindow(exe));
    }
    windows.push_back(
        fake.windows.AddWindow(fake.windows.GetWindowThreadProcessId(windows[1]), "SecondWindow"));
    fake.shell.interceptor = [this](std::uint32_t message, const NotifyIconData& data) {
      return hookOn && Report(message, data) == 1;
    };
  }

  ~Harness() {
    list.reset();
    fake.shell.RunWorkers();
    Check(fake.windows.liveIconCopies.empty(), "icon copies leaked");
    Check(fake.timers.ActiveTimers() == 0, "timers left running");
  }

  void Step(Input& in) {
    // Steps from 0xF0 on are the pictures' own; below, the older steps keep
    // their numbers, so that the corpus made for them still means the same.
    const std::uint8_t step = in.Byte();
    if (step >= 0xF0) {
      if (step & 1) {
        fake.windows.foreignIconsRefused = !fake.windows.foreignIconsRefused;
      } else {
        SendWithPixels(in);
      }
      CheckWhole();
      return;
    }
    switch (step % 12) {
      case 0: SendRaw(in); break;
      case 1:
      case 2: SendRecord(in); break;
      case 3: fake.shell.RunWorkers(); break;
      case 4: fake.timers.Advance(static_cast<std::uint64_t>(in.Byte()) * 50); break;
      case 5: KillOrMakeWindow(in); break;
      case 6: IconOperation(in); break;
      case 7: ListOperation(in); break;
      case 8: mode = static_cast<HandlerMode>(in.Byte() % kHandlerModes); break;
      case 9: hookOn = !hookOn; break;
      case 10: Remember(in); break;
      case 11:
        SendRecord(in);
        fake.shell.RunWorkers();
        break;
    }
    CheckWhole();
  }

 private:
  LResult Deliver(const void* data, std::uint32_t size) {
    CopyDataBlock block{0x4E49, size, data};
    const LResult answer =
        fake.windows.SendMessage(listWindow, msg::WM_COPYDATA, 0, reinterpret_cast<LParam>(&block));
    Check(answer == 0 || answer == 1, "answer other than 0 or 1");
    return answer;
  }

  // What the hook reports for one of the program's own calls.
  LResult Report(std::uint32_t message, const NotifyIconData& data) {
    TrayNotifyRecord record;
    record.NotifyMessage = message;
    record.cbSize = data.cbSize;
    record.hWnd = data.hWnd;
    record.uID = static_cast<std::int32_t>(data.uID);
    record.uFlags = data.uFlags;
    record.uCallbackMessage = data.uCallbackMessage;
    record.hIcon = data.hIcon;
    for (std::size_t i = 0; i < 64 && data.szTip[i] != 0; ++i) {
      record.szTip[i] = static_cast<unsigned char>(data.szTip[i]);
    }
    return Deliver(&record, sizeof record);
  }

  void SendRaw(Input& in) {
    const std::size_t size = in.Byte();
    // An exact-size heap block, so that reading past cbData is caught.
    const std::vector<std::uint8_t> bytes = in.Bytes(size);
    if (bytes.empty()) {
      CopyDataBlock empty{0, 160, nullptr};
      const LResult answer = fake.windows.SendMessage(listWindow, msg::WM_COPYDATA, 0,
                                                      reinterpret_cast<LParam>(&empty));
      Check(answer == 0, "null data answered other than 0");
      return;
    }
    auto block = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    Deliver(block.get(), static_cast<std::uint32_t>(bytes.size()));
  }

  void SendRecord(Input& in) {
    const std::uint8_t shape = in.Byte();
    TrayNotifyRecord record;
    record.NotifyMessage = (shape & 3) == 3 ? in.Word() : shape & 3;
    const std::uint8_t who = in.Byte();
    record.hWnd = who < 0xF0 ? windows[who % windows.size()] : in.Word();
    const std::uint8_t id = in.Byte();
    record.uID = id < 0xF0    ? id % 4
                 : id == 0xF0 ? static_cast<std::int32_t>(kOwnIconID)
                              : static_cast<std::int32_t>(in.Word());
    record.uFlags = (shape >> 2) & 7;
    record.uCallbackMessage = 0x8000 + (shape >> 5);
    record.hIcon = (shape & 0x80) ? 0 : 0x5000 + in.Byte();
    const std::size_t tipUnits = in.Byte() % 70;
    for (std::size_t i = 0; i < tipUnits && i < 64; ++i) record.szTip[i] = u'a' + (i % 26);
    if (tipUnits == 69) record.szTip[5] = 0x0416;  // no ANSI form
    const std::uint8_t cut = in.Byte();
    const std::uint32_t size = cut < 0xC0 ? 160 : cut - 0xC0 + 100;  // 100..163
    std::vector<std::uint8_t> block(size, 0xA5);
    std::memcpy(block.data(), &record, std::min<std::size_t>(size, sizeof record));
    Deliver(block.data(), size);
  }

  // An add or a modify with pixels after the record: the header's fields
  // and the length are the input's to choose.
  void SendWithPixels(Input& in) {
    const std::uint8_t shape = in.Byte();
    TrayNotifyRecord record;
    record.NotifyMessage = shape & 1;
    record.hWnd = windows[in.Byte() % windows.size()];
    record.uID = in.Byte() % 4;
    record.uFlags = (shape & 2) ? nim::NIF_ICON : nim::NIF_ICON | nim::NIF_TIP;
    record.hIcon = 0x5000 + in.Byte();
    IconPixelsHeader header;
    if (shape & 4) header.Tag = in.Word();
    header.Width = (shape & 8) ? in.Word() : in.Byte() % 70;
    header.Height = (shape & 16) ? in.Word() : in.Byte() % 70;
    // The length the header calls for (bounded, should it lie), then off by
    // up to a few bytes either way.
    const std::size_t sides =
        std::size_t{std::min(header.Width, 80u)} * std::min(header.Height, 80u);
    std::size_t size = TrayNotifyRecord::kSize + IconPixelsHeader::kSize + sides * 5;
    if (shape & 32) size = size + (in.Byte() % 9) - 4;
    if (shape & 64) size = TrayNotifyRecord::kSize + in.Byte();
    std::vector<std::uint8_t> block(size, 0);
    std::memcpy(block.data(), &record, std::min(size, sizeof record));
    if (size > TrayNotifyRecord::kSize) {
      std::memcpy(block.data() + TrayNotifyRecord::kSize, &header,
                  std::min(size - TrayNotifyRecord::kSize, sizeof header));
    }
    const std::vector<std::uint8_t> fill = in.Bytes(16);
    for (std::size_t i = TrayNotifyRecord::kSize + sizeof header; i < size && !fill.empty(); ++i) {
      block[i] = fill[i % fill.size()];
    }
    // An exact-size heap block, so that reading past cbData is caught.
    auto exact = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(exact.get(), block.data(), size);
    Deliver(exact.get(), static_cast<std::uint32_t>(size));
  }

  void KillOrMakeWindow(Input& in) {
    const std::uint8_t which = in.Byte();
    if (which & 0x80) {
      if (windows.size() < 24) {
        const WindowHandle sibling = windows[which % windows.size()];
        const std::uint32_t process = fake.windows.GetWindowThreadProcessId(sibling);
        windows.push_back(process != 0 ? fake.windows.AddWindow(process, "Later")
                                       : fake.AddProgramWindow("C:\\NEW.EXE"));
      }
      return;
    }
    // Dead windows stay in the pool: records keep naming them.
    fake.windows.DestroyWindow(windows[which % windows.size()]);
  }

  void IconOperation(Input& in) {
    const std::uint8_t what = in.Byte();
    const std::uint8_t which = in.Byte();
    if (list->Count() == 0) return;
    TQvOwnedTrayIcon& icon = list->Items(which % list->Count());
    switch (what % 8) {
      case 0: icon.SetHidden(true); break;
      case 1: icon.SetHidden(false); break;
      case 2: icon.SetAutoHide((what & 8) != 0); break;
      case 3: icon.ShowInTray(what >> 4); break;
      case 4: icon.HideInTray(); break;
      case 5: icon.Click(msg::WM_LBUTTONDOWN + (what >> 4) % 10); break;
      case 6: icon.UseThread = !icon.UseThread; break;
      case 7:
        icon.GetTitle();
        icon.IsLongTimeNotUsed();
        break;
    }
  }

  void ListOperation(Input& in) {
    const std::uint8_t what = in.Byte();
    const std::uint8_t a = in.Byte();
    const std::uint8_t b = in.Byte();
    const int count = list->Count();
    switch (what % 10) {
      case 0: list->MoveIcon(a % (count + 2) - 1, b % (count + 2) - 1); break;  // -1..Count
      case 1: list->SortIcons(); break;
      case 2: list->RestoreIcons(); break;
      case 3: list->ShowAllIcons(); break;
      case 4: list->SetInactiveInterval(a == 0xFF ? -1 : a * 20); break;
      case 5: list->SaveAccessTimes(); break;
      case 6: list->AutoSort = !list->AutoSort; break;
      case 7: list->AddNewIconToBegin = !list->AddNewIconToBegin; break;
      case 8:
        if (count > 0) list->DeleteIcon(a % count);
        break;
      case 9: list->SetRemoveDeadInterval(100 + a * 40); break;
    }
  }

  void Remember(Input& in) {
    static const char* const kExes[] = {"C:\\WINDOWS\\VOLUME.EXE", "C:\\MAIL\\MAIL.EXE",
                                        "C:\\X\\CLOCK.EXE", "C:\\NEW.EXE", ""};
    const std::uint8_t what = in.Byte();
    TIconParams& params = list->AutoHideList();
    const int index = params.FindOrAdd(kExes[what % 5], "", (what & 0x80) != 0);
    Check(index >= 0 && index < params.Count(), "remembered entry out of range");
    params.Items(index).IconState = (what >> 3) % 4;
  }

  void OnEvent(TQvOwnedTrayIconList& sender, int index) {
    switch (mode) {
      case HandlerMode::kWatch: sender.Items(index).GetTitle(); break;
      case HandlerMode::kDropNamed: sender.DeleteIcon(index); break;
      case HandlerMode::kDropFirst: sender.DeleteIcon(0); break;
      case HandlerMode::kSort: sender.SortIcons(); break;
      case HandlerMode::kThrow: throw std::runtime_error("handler failed");
    }
  }

  void CheckWhole() {
    const int count = list->Count();
    std::set<std::pair<WindowHandle, std::uint32_t>> pairs;
    std::size_t copies = 0;
    for (int i = 0; i < count; ++i) {
      const TQvOwnedTrayIcon& icon = list->Items(i);
      Check(list->IndexOf(&icon) == i, "icon found at another index");
      Check(pairs.emplace(icon.Wnd, icon.IconID).second, "two icons with one (hWnd, uID)");
      Check(icon.OwnerList == list.get(), "icon of another list");
      if (icon.Icon != 0) ++copies;
      const auto pixels = fake.windows.iconPixels.find(icon.Icon);
      if (icon.Icon == 0 || pixels == fake.windows.iconPixels.end()) continue;
      const IconPixels& picture = pixels->second;
      Check(picture.width >= 1 && picture.width <= IconPixelsMaxSide && picture.height >= 1 &&
                picture.height <= IconPixelsMaxSide,
            "picture beyond the bound");
      const std::size_t count = std::size_t{picture.width} * picture.height;
      Check(picture.colour.size() == count && picture.mask.size() == count,
            "picture not matching its size");
    }
    bool threw = false;
    try {
      list->Items(count);
    } catch (const std::out_of_range&) {
      threw = true;
    }
    Check(threw, "Items beyond Count");
    Check(fake.windows.liveIconCopies.size() == copies, "icon copies not matching the icons held");
  }

  fake::FakePlatform fake;
  std::unique_ptr<TQvOwnedTrayIconListEx> list;
  WindowHandle listWindow = 0;
  std::vector<WindowHandle> windows;
  HandlerMode mode = HandlerMode::kWatch;
  bool hookOn = true;
};

}  // namespace
}  // namespace corvelle

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  corvelle::Input in(data, size);
  corvelle::Harness harness(in.Byte());
  while (!in.Empty()) harness.Step(in);
  return 0;
}
