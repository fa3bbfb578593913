// Reports that no hook sent: a program forges them at corvelle.exe's report
// window while a real client's icon is held back. The client's calls are
// answered as always, its icon stays out of the notification area, and once
// the forger has ended, the list holds its real rows again.

#include "platform/win32/win32_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notify_records.h"
#include "platform/process_contracts.h"
#include "platform/win32/handle_cast.h"
#include "tests/e2e/harness/harness.h"
#include "tray/owned_tray_icon_list.h"

namespace corvelle {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kClientId = 5;
constexpr std::int32_t kFirstForgedId = 100;
constexpr int kForgedAdds = 1500;  // beyond what one program may have

// The list holds a held-back icon for the pair exactly when it keeps a
// modify of it: the probe captures nothing, whatever the answer.
bool HoldsHeldBackIcon(WindowHandle owner, std::int32_t id) {
  const HWND list = e2e::ReportWindow();
  if (list == nullptr) return false;
  TrayNotifyRecord record;
  record.NotifyMessage = nim::NIM_MODIFY;
  record.cbSize = 88;
  record.hWnd = owner;
  record.uID = id;
  record.uFlags = 0;  // changes nothing of a row it finds
  return e2e::Deliver(list, win32::ToHwnd(owner), record) == 1;
}

// The number after " KEY=" in a log line; -1 when there is none.
int Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + key.size() + 2));
}

std::vector<std::string> LinesStarting(const e2e::TrayClient& client, std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& line : client.Lines()) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

class ForgedReportsE2E : public ::testing::Test {
 protected:
  void SetUp() override { e2e::DeleteSettings(); }
  void TearDown() override { e2e::DeleteSettings(); }
};

TEST_F(ForgedReportsE2E, AForgerNeitherStallsNorLeaksAndAHeldBackIconStaysOut) {
  // Every tray client's executable is remembered as hidden: the real
  // client's icon is held back, and so is everything forged in the name of
  // the forger's own window.
  ASSERT_TRUE(e2e::RememberHidden("TRAYCLIENT.EXE"));
  e2e::TraySpy spy;
  e2e::CorvelleRun run;
  ASSERT_NO_FATAL_FAILURE(run.Start());

  e2e::TrayClient client({"add id=5 tip=\"Held back\""});
  const WindowHandle owner = client.Window("main");
  ASSERT_TRUE(client.WaitForLine("notify add")) << client.Log().Dump();
  ASSERT_TRUE(HoldsHeldBackIcon(owner, kClientId));

  std::optional<e2e::TrayClient> forger;
  forger.emplace();
  const WindowHandle forgerWindow = forger->Window("main");
  // Adds naming the forger's own window, malformed blocks, and adds naming
  // a handle that is no window, each from a thread of the forger's, while
  // the client goes on changing its tip.
  ASSERT_TRUE(forger->Run("forge count=" + std::to_string(kForgedAdds) +
                          " id=" + std::to_string(kFirstForgedId) + " thread=1"));
  ASSERT_TRUE(forger->Run("forge count=300 size=3 thread=1"));
  ASSERT_TRUE(forger->Run("forge hwnd=0x7F0001 count=300 id=1 thread=1"));
  const auto forged = [&] { return LinesStarting(*forger, "forge ").size() == 3; };
  int modifies = 0;
  while (!forged() && modifies < 400) {
    ASSERT_TRUE(client.Run("modify id=5 tip=\"Tick " + std::to_string(++modifies) + "\""));
  }
  ASSERT_TRUE(e2e::WaitUntil(forged)) << forger->Log().Dump();
  for (const std::string& line : LinesStarting(*forger, "forge ")) {
    EXPECT_EQ(Field(line, "answered"), Field(line, "count")) << "each report is answered: " << line;
  }

  // None of the client's calls waited out the hook's bound, which would have
  // let its calls pass uncaptured: each was kept, and none reached the area.
  const std::vector<std::string> calls = LinesStarting(client, "notify modify");
  ASSERT_EQ(calls.size(), static_cast<std::size_t>(modifies));
  for (const std::string& line : calls) {
    EXPECT_NE(line.find(" result=1"), std::string::npos) << line;
    EXPECT_LT(Field(line, "ms"), static_cast<int>(HookAnswerTimeoutMs)) << line;
  }
  EXPECT_TRUE(spy.EventsOf(owner, kClientId).empty()) << e2e::Describe(spy.Events());

  // The forged rows are there while their window is, as many as one
  // program may have.
  constexpr std::int32_t kLastRow = kFirstForgedId + MaxIconsPerProcess - 1;
  EXPECT_TRUE(HoldsHeldBackIcon(forgerWindow, kFirstForgedId));
  EXPECT_TRUE(HoldsHeldBackIcon(forgerWindow, kLastRow));
  EXPECT_FALSE(HoldsHeldBackIcon(forgerWindow, kLastRow + 1));
  ASSERT_TRUE(forger->Quit().has_value());
  forger.reset();

  // Within a sweep (every 5 s) after the forger's end, its rows are gone and
  // the client's is still there.
  EXPECT_TRUE(e2e::WaitUntil(
      [&] {
        return !HoldsHeldBackIcon(forgerWindow, kFirstForgedId) &&
               !HoldsHeldBackIcon(forgerWindow, kLastRow);
      },
      15s))
      << "the forged rows outlived their window";
  EXPECT_TRUE(HoldsHeldBackIcon(owner, kClientId));

  // The client's own final delete of its held-back icon is answered by
  // Corvelle: the call succeeds and never reaches the area.
  ASSERT_TRUE(client.Run("delete id=5"));
  const auto deleted = client.WaitForLine("notify delete");
  ASSERT_TRUE(deleted.has_value());
  EXPECT_NE(deleted->find(" result=1"), std::string::npos) << *deleted;
  EXPECT_FALSE(HoldsHeldBackIcon(owner, kClientId)) << "the row went with the delete";

  // Nothing forged was ever deleted or put back in the forger's name, nor the
  // client's icon at the end: the list held no more of them.
  ASSERT_NO_FATAL_FAILURE(run.Exit(true));
  for (const e2e::TrayEvent& event : spy.Events()) {
    EXPECT_NE(event.window, forgerWindow) << e2e::Describe(event);
    EXPECT_FALSE(event.window == owner && event.id == kClientId) << e2e::Describe(event);
  }
}

}  // namespace
}  // namespace corvelle
