// Ten busy programs (load_client.exe; load_client64.exe in a 64-bit prefix,
// where scripts/test runs this suite again) change their icons' tips every
// 20 ms while corvelle.exe starts and while "Restore icons" runs. Their
// icons are remembered hidden, so every change Corvelle captures is held
// back: a change that reaches the notification area (the spy) although it
// was made while the hook's reporting switch was on, after the icon's add
// had been reported, was let through uncaptured (in the hook's fail-open
// period, or before the hook reached the program). And a call that waited
// out the hook's answer bound is one whose report the window thread did not
// answer, which is what starts that period.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "platform/win32/handles.h"
#include "tests/e2e/harness/harness.h"
#include "tests/e2e/harness/switch_watch.h"

namespace corvelle::e2e {
namespace {

using namespace std::chrono_literals;

constexpr int kClients = 10;

std::int64_t Now() { return PerformanceNow(); }

bool In64BitPrefix() {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

struct Call {
  bool add;
  std::uint32_t number;
  std::int64_t start;
  std::int64_t durationUs;
};

struct Client {
  std::string log;
  std::optional<ChildProcess> process;
  HWND window = nullptr;
  std::int64_t frequency = 1;
  std::vector<Call> calls;

  // The number in the tip of its last call, from its window's title.
  std::uint32_t Reached() const {
    char title[64] = {};
    ::GetWindowTextA(window, title, sizeof title);
    unsigned index = 0;
    unsigned number = 0;
    return std::sscanf(title, "L%u.%u", &index, &number) == 2 ? number : 0;
  }

  void ReadLog() {
    std::ifstream file(log);
    std::string line;
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string kind;
      fields >> kind;
      if (kind == "window") {
        unsigned long long handle = 0;
        std::string word;
        fields >> std::hex >> handle >> word >> std::dec >> frequency;
        window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
        continue;
      }
      Call call{kind == "add", 0, 0, 0};
      if (fields >> call.number >> call.start >> call.durationUs) calls.push_back(call);
    }
  }
};

class LoadE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteSettings();
    const char* exe = In64BitPrefix() ? "load_client64.exe" : "load_client.exe";
    ASSERT_TRUE(RememberHidden(In64BitPrefix() ? "LOAD_CLIENT64.EXE" : "LOAD_CLIENT.EXE"));
    const std::string tag = std::to_string(::GetCurrentProcessId());
    quitName_ = "corvelle.load_e2e.quit." + tag;
    quit_ = win32::UniqueEvent(::CreateEventA(nullptr, TRUE, FALSE, quitName_.c_str()));
    const std::string readyName = "corvelle.load_e2e.ready." + tag;
    std::vector<win32::UniqueEvent> ready;
    for (int i = 0; i < kClients; ++i) {
      ready.emplace_back(
          ::CreateEventA(nullptr, TRUE, FALSE, (readyName + "." + std::to_string(i)).c_str()));
      Client& client = clients_.emplace_back();
      client.log = ToolPath("load_e2e_" + tag + "_" + std::to_string(i) + ".log");
      ::DeleteFileA(client.log.c_str());
      client.process.emplace(ToolPath(exe),
                             std::vector<std::string>{std::to_string(i), "20", "20", quitName_,
                                                      readyName, client.log});
    }
    for (int i = 0; i < kClients; ++i) {
      HANDLE handle = ready[i].get();
      ASSERT_TRUE(WaitUntil([&] { return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }))
          << "client " << i << " did not start";
      clients_[i].ReadLog();
    }
  }

  void TearDown() override {
    StopClients();
    for (const Client& client : clients_) ::DeleteFileA(client.log.c_str());
    DeleteSettings();
  }

  // Waits until every client has made `calls` more calls.
  bool EveryClientCalls(std::uint32_t calls) {
    std::vector<std::uint32_t> from;
    for (const Client& client : clients_) from.push_back(client.Reached());
    return WaitUntil(
        [&] {
          for (std::size_t i = 0; i < clients_.size(); ++i) {
            if (clients_[i].Reached() < from[i] + calls) return false;
          }
          return true;
        },
        60s);
  }

  void StopClients() {
    if (!quit_) return;
    ::SetEvent(quit_.get());
    for (Client& client : clients_) {
      if (client.process && !client.process->Wait(30s)) client.process->Kill();
    }
    quit_ = {};
    for (Client& client : clients_) {
      client.calls.clear();
      client.ReadLog();
    }
  }

  std::string quitName_;
  win32::UniqueEvent quit_;
  std::vector<Client> clients_;
};

TEST_F(LoadE2E, BusyProgramsStayCapturedWhileCorvelleStartsAndRestoresIcons) {
  TraySpy spy;
  SwitchWatch watch;
  const TaskbarListener listener;
  ASSERT_TRUE(EveryClientCalls(10));

  CorvelleRun corvelle;
  ASSERT_NO_FATAL_FAILURE(corvelle.Start());
  // Past the first second and the 64-bit helper's catch-up (500 calls of
  // 20 ms: ten seconds).
  ASSERT_TRUE(EveryClientCalls(550));

  const int told = listener.Told();
  const HWND button = FindChild(corvelle.Main(), "&Restore icons");
  ASSERT_NE(button, nullptr);
  ::PostMessageA(corvelle.Main(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  const std::int64_t pressed = Now();
  ASSERT_TRUE(WaitUntil([&] { return listener.Told() > told; }, 30s)) << "no restore";
  // Switched off for its re-adds, the hook may be off for less than one look
  // at the switch: what passes until the programs are told is not counted.
  const std::int64_t restored = Now();
  ASSERT_TRUE(EveryClientCalls(100));

  ASSERT_NO_FATAL_FAILURE(corvelle.Exit(true));
  StopClients();

  const auto switchOn = watch.Intervals();
  // The stretch of the switch being on that holds the whole call; -1 when
  // none does.
  const auto onInterval = [&](const Call& call, std::int64_t frequency) -> int {
    const std::int64_t end = call.start + call.durationUs * frequency / 1000000;
    for (std::size_t i = 0; i < switchOn.size(); ++i) {
      if (call.start >= switchOn[i].first && end <= switchOn[i].second) return static_cast<int>(i);
    }
    return -1;
  };
  const auto hooked = [&](const Call& call, std::int64_t frequency) {
    return onInterval(call, frequency) >= 0;
  };
  // Until its owner's add is reported, the list does not know an icon and
  // lets its changes pass, as for any icon it never saw added.
  const auto known = [&](const Client& client, const Call& call, int on) {
    return std::any_of(client.calls.begin(), client.calls.end(), [&](const Call& add) {
      const std::int64_t end = add.start + add.durationUs * client.frequency / 1000000;
      return add.add && onInterval(add, client.frequency) == on && end <= call.start;
    });
  };
  std::vector<std::string> letThrough;
  for (const TrayEvent& event : spy.Events()) {
    unsigned index = 0;
    unsigned number = 0;
    if (event.message != nim::NIM_MODIFY ||
        std::sscanf(event.tip.c_str(), "L%u.%u", &index, &number) != 2 || index >= kClients) {
      continue;
    }
    const Client& client = clients_[index];
    for (const Call& call : client.calls) {
      if (call.add || call.number != number) continue;
      const int on = onInterval(call, client.frequency);
      const bool restoring = call.start >= pressed && call.start <= restored;
      if (on >= 0 && !restoring && known(client, call, on)) letThrough.push_back(Describe(event));
      break;
    }
  }
  EXPECT_TRUE(letThrough.empty()) << letThrough.size() << " held-back calls made while hooked "
                                  << "reached the notification area, the first: "
                                  << letThrough.front();

  int unanswered = 0;
  for (const Client& client : clients_) {
    EXPECT_GT(client.calls.size(), 660u);
    for (const Call& call : client.calls) {
      if (call.durationUs >= HookAnswerTimeoutMs * 1000 && hooked(call, client.frequency)) {
        ++unanswered;
      }
    }
  }
  EXPECT_EQ(unanswered, 0) << "reports waited out the answer bound";
}

}  // namespace
}  // namespace corvelle::e2e
