// The names the processes of the program meet under are the system's own:
// an instance, a helper or a hook library of another version may meet them
// in the same session, so not one byte of them may change.

#include "platform/process_contracts.h"

#include <gtest/gtest.h>

#include <string>

namespace corvelle {
namespace {

TEST(ProcessContractsTest, TheSharedNamesAndSizesAreTheOnesEveryVersionUses) {
  const struct {
    std::string actual;
    std::string expected;
  } names[] = {
      {ProgramMutexName, "Corvelle"},
      {InstanceMarkerName, "ern735605"},
      {StartedEventName, "zaboj7452"},
      {HookBlockName, "it649233"},
      {HookReportingSwitchName, "Local\\Corvelle.Razido.Reporting"},
      {Hook64OnEventName(1000), "Local\\Corvelle.Hook64.1000.On"},
      {Hook64OffEventName(4294967295u), "Local\\Corvelle.Hook64.4294967295.Off"},
      {WatchdogBlockName(1000), "Local\\Corvelle.Watchdog.1000"},
      {WatchdogEndEventName(1000), "Local\\Corvelle.Watchdog.1000.End"},
  };
  for (const auto& name : names) EXPECT_EQ(name.actual, name.expected);
  EXPECT_EQ(InstanceMarkerSize, 4u);
  // The window first, as every version has it; the requests after it.
  EXPECT_EQ(HookBlockWindowSize, 4u);
  EXPECT_EQ(HookBlockRequestsOffset, 4u);
  EXPECT_EQ(HookBlockSize, 8u);
  EXPECT_EQ(WatchdogBlockSize, 4096u);
}

}  // namespace
}  // namespace corvelle
