// The captured-icon list in a program of its own (intake_host.exe), fed from
// this process with WM_COPYDATA notify records exactly as the hook library
// delivers them, against Wine's real windows, processes and notification
// area: the answers, the calls made in a tray client's name, and clicks
// passed on to it.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/notify_records.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_api.h"
#include "tests/e2e/harness/harness.h"
#include "tests/e2e/hosts/intake_host.h"
#include "tray/owned_tray_icon.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kCallback = 0x8001;  // the tray client's default

class Host : public e2e::HostProgram {
 public:
  Host() : HostProgram("intake_host.exe", e2e::kHostClass, "intake host") {
    list_ = reinterpret_cast<HWND>(Ask(e2e::kHostListWindow));
  }

  int Count() const { return static_cast<int>(Ask(e2e::kHostCount)); }
  LRESULT State(int index) const { return Ask(e2e::kHostState, index); }
  HWND ListWindow() const { return list_; }

  // "added@0", "changed@1", "deleted@0", "after-delete@0"; an index that was
  // not valid as the event was raised is marked "!".
  std::vector<std::string> Events() const {
    static const char* const kKinds[] = {"added", "deleted", "changed", "after-delete"};
    std::vector<std::string> events;
    const LRESULT count = Ask(e2e::kHostEventCount);
    for (LRESULT i = 0; i < count; ++i) {
      const LRESULT event = Ask(e2e::kHostEvent, static_cast<WPARAM>(i));
      std::string text = kKinds[(event >> 16) & 3];
      text += (event & e2e::kEventValid) ? "@" : "@!";
      events.push_back(text + std::to_string(event & 0xFFFF));
    }
    return events;
  }

 private:
  HWND list_ = nullptr;
};

// State bits as the host reports them.
constexpr LRESULT kHidden = 1;
constexpr LRESULT kWasHidden = 2;
constexpr LRESULT PendingBits(TPendingOp op) { return static_cast<LRESULT>(op) << 4; }

TrayNotifyRecord Record(std::uint32_t message, HWND owner, std::int32_t id,
                        std::u16string_view tip = u"Volume") {
  TrayNotifyRecord record;
  record.NotifyMessage = message;
  record.cbSize = 88;
  record.hWnd = win32::ToNumber(owner);
  record.uID = id;
  record.uFlags = nim::NIF_MESSAGE | nim::NIF_ICON | nim::NIF_TIP;
  record.uCallbackMessage = kCallback;
  record.hIcon = win32::FromHicon(::LoadIconA(nullptr, IDI_APPLICATION));
  tip.copy(record.szTip, 64);
  return record;
}

class IntakeE2E : public ::testing::Test {
 protected:
  e2e::TraySpy spy;  // first, so that every notify call finds it
  e2e::TrayClient client{{"add id=1 tip=Volume"}};
  HWND owner = win32::ToHwnd(client.Window("main"));
  Host host;

  // The hook's delivery from the calling program's process.
  std::optional<LRESULT> Deliver(const void* data, DWORD size) {
    return e2e::Deliver(host.ListWindow(), owner, data, size);
  }
  std::optional<LRESULT> Deliver(const TrayNotifyRecord& record) {
    return Deliver(&record, sizeof record);
  }

  std::vector<e2e::TrayEvent> OwnerEvents() const {
    return spy.EventsOf(win32::ToNumber(owner), 1);
  }
};

TEST_F(IntakeE2E, AnswersFollowTheCaptureRules) {
  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 0) << "a never-seen executable shows";
  ASSERT_EQ(host.Count(), 1);
  EXPECT_EQ(reinterpret_cast<HWND>(host.Ask(e2e::kHostOwner, 0)), owner);
  EXPECT_EQ(host.Ask(e2e::kHostId, 0), 1);
  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 1) << "a repeated add is held back";
  EXPECT_EQ(Deliver(Record(NIM_MODIFY, owner, 1, u"Volume 40%")), 0);
  EXPECT_EQ(Deliver(Record(NIM_MODIFY, owner, 9)), 0) << "an unknown pair passes";
  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, -3)), 0) << "a negative ID passes";
  EXPECT_EQ(Deliver(Record(NIM_SETVERSION, owner, 1)), 0);

  // Calls naming the host's own windows are its own, whatever the ID: the
  // own icon's, or any other (a forged record would make a phantom icon).
  EXPECT_EQ(Deliver(Record(NIM_ADD, host.Control(), e2e::kOwnTrayIconID)), 0);
  EXPECT_EQ(Deliver(Record(NIM_ADD, host.Control(), 2)), 0);
  EXPECT_EQ(host.Count(), 1) << "the program's own windows name no captured icon";
  // A handle that is no window names no icon either (odd numbers never are).
  EXPECT_EQ(Deliver(Record(NIM_ADD, reinterpret_cast<HWND>(0x7F0001), 1)), 0);
  EXPECT_EQ(host.Count(), 1) << "nothing captured for a handle that is no window";

  EXPECT_EQ(Deliver(Record(NIM_DELETE, owner, 1)), 0);
  ASSERT_EQ(host.Count(), 0);
  EXPECT_EQ(host.Events(),
            (std::vector<std::string>{"added@0", "changed@0", "deleted@0", "after-delete@0"}));
}

TEST_F(IntakeE2E, HideAndShowAreMadeInTheOwnersNameAndComeBack) {
  ASSERT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 0);
  ASSERT_EQ(OwnerEvents().size(), 1u) << "the client's own add" << e2e::Describe(spy.Events());
  spy.Clear();

  ASSERT_EQ(host.Ask(e2e::kHostHide, 0), 1);
  ASSERT_TRUE(spy.WaitForCount(win32::ToNumber(owner), 1, 1)) << e2e::Describe(spy.Events());
  EXPECT_EQ(OwnerEvents()[0].message, static_cast<std::uint32_t>(NIM_DELETE));
  EXPECT_EQ(host.State(0), kHidden | kWasHidden | PendingBits(TPendingOp::poDelete));

  // The hook reports the host's own delete: it passes, and the icon stays.
  EXPECT_EQ(Deliver(Record(NIM_DELETE, owner, 1)), 0);
  EXPECT_EQ(host.State(0), kHidden | kWasHidden);
  EXPECT_EQ(host.Count(), 1);
  EXPECT_EQ(Deliver(Record(NIM_MODIFY, owner, 1)), 1) << "a hidden icon's changes are held";
  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 1);

  ASSERT_EQ(host.Ask(e2e::kHostShow, 0), 1);
  ASSERT_TRUE(spy.WaitForCount(win32::ToNumber(owner), 1, 2)) << e2e::Describe(spy.Events());
  const e2e::TrayEvent add = OwnerEvents()[1];
  EXPECT_EQ(add.message, static_cast<std::uint32_t>(NIM_ADD)) << e2e::Describe(add);
  EXPECT_EQ(add.flags, 7u);
  EXPECT_EQ(add.callbackMessage, kCallback);
  EXPECT_EQ(add.tip, "Volume");
  // No icon bits to check here: under Wine an icon handle is valid only in the
  // process that made it (CopyIcon of the client's icon fails with 1402,
  // ERROR_INVALID_CURSOR_HANDLE), so the host holds no copy to show.
  EXPECT_EQ(host.State(0), kWasHidden | PendingBits(TPendingOp::poAdd));

  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 0) << "the host's own add passes";
  EXPECT_EQ(host.State(0), kWasHidden);
  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 1) << "the owner's next add does not";
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"added@0", "changed@0", "changed@0"}));
}

TEST_F(IntakeE2E, RememberedHiddenExecutableIsHeldBackFromTheStart) {
  ASSERT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 0);
  ASSERT_EQ(host.Ask(e2e::kHostHide, 0), 1);
  ASSERT_EQ(Deliver(Record(NIM_DELETE, owner, 1)), 0);  // the hide coming back
  // The owner's own delete of the hidden icon: answered kept, as the area no
  // longer holds it, and the icon goes.
  ASSERT_EQ(Deliver(Record(NIM_DELETE, owner, 1)), 1);
  ASSERT_EQ(host.Count(), 0);

  EXPECT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 1);
  ASSERT_EQ(host.Count(), 1);
  EXPECT_EQ(host.State(0), kHidden | kWasHidden);
}

TEST_F(IntakeE2E, ClickReachesTheOwnerAsItsOwnCallbackMessage) {
  ASSERT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 0);
  ASSERT_EQ(host.Ask(e2e::kHostClick, 0, WM_LBUTTONDBLCLK), 1);
  const auto line = client.WaitForLine("callback win=main msg=0x8001");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line, "callback win=main msg=0x8001 wparam=1 lparam=515");
}

TEST_F(IntakeE2E, BlocksOfAnySizeAreReadAndNoneAnswersZero) {
  EXPECT_EQ(Deliver(nullptr, 0), 0);
  EXPECT_EQ(host.Count(), 0);

  // Up to the ID: an add without flags, icon or tip.
  const TrayNotifyRecord shortAdd = Record(NIM_ADD, owner, 1);
  EXPECT_EQ(Deliver(&shortAdd, 20), 0);
  ASSERT_EQ(host.Count(), 1);

  struct Oversized {
    TrayNotifyRecord record;
    char tail[96];
  } big{Record(NIM_ADD, owner, 2), {}};
  std::memset(big.tail, 0x7F, sizeof big.tail);
  EXPECT_EQ(Deliver(&big, sizeof big), 0);
  EXPECT_EQ(host.Count(), 2);
  EXPECT_EQ(Deliver(&big, sizeof big), 1) << "the same pair again";
}

TEST_F(IntakeE2E, DeadOwnersAreSweptInTheirName) {
  ASSERT_EQ(Deliver(Record(NIM_ADD, owner, 1)), 0);
  spy.Clear();
  ASSERT_TRUE(client.Quit().has_value());
  ASSERT_TRUE(e2e::WaitUntil([&] { return host.Count() == 0; })) << "swept every 5 s";
  ASSERT_TRUE(spy.WaitForCount(win32::ToNumber(owner), 1, 1)) << e2e::Describe(spy.Events());
  EXPECT_EQ(OwnerEvents()[0].message, static_cast<std::uint32_t>(NIM_DELETE));
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"added@0", "after-delete@0"}));
}

}  // namespace
}  // namespace corvelle
