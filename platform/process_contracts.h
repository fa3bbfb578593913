#pragma once
// What the processes of Corvelle agree on: corvelle.exe, the process that
// starts it with /start, its helpers corvelle-hook64.exe and
// corvelle-watchdog.exe, and the hook library inside every other program.
// Each side takes the names of the kernel objects they share, and the bounds
// of their waits on each other, from here, so that no side can drift from the
// others. The names are the system's own and must never change: an instance
// of another version may be running, or its library loaded, in the same
// session.
//
// The names are plain ASCII, so the system's narrow and wide calls open the
// same objects. The hook library includes this header too: it holds standard
// headers only and nothing that throws or needs run-time type information.

#include <cstdint>
#include <string>

namespace corvelle {

// --- One running instance, and starting it --------------------------------

// Held by every process of the program until it ends.
inline constexpr char ProgramMutexName[] = "Corvelle";
// Shared memory that holds the running instance's application window, for a
// second start to find.
inline constexpr char InstanceMarkerName[] = "ern735605";
inline constexpr std::uint32_t InstanceMarkerSize = 4;
// Made by a process started with /start, which then starts a fresh instance
// and waits this long for it to set the event at the end of its set-up.
inline constexpr char StartedEventName[] = "zaboj7452";
inline constexpr std::uint32_t StartWaitMs = 10000;

// --- The hook library's reports --------------------------------------------

// Shared memory that holds the window the hook reports to (its first four
// bytes), then what the program asks of the hook (HookRequest* bits). A
// block made by a program that knows only the window is four bytes long:
// the hook then reads no requests.
inline constexpr char HookBlockName[] = "it649233";
inline constexpr std::uint32_t HookBlockWindowSize = 4;
inline constexpr std::uint32_t HookBlockRequestsOffset = 4;
inline constexpr std::uint32_t HookBlockSize = 8;
// The program cannot copy other programs' icons (the system lends none):
// the hook appends the icon's pixels (IconPixelsHeader) to its report of an
// add or a modify that carries an icon.
inline constexpr std::uint32_t HookRequestIconPixels = 1;
// Set while the running instance has reporting on, in the logon session's
// own namespace: it lives only as long as the instance holds it.
inline constexpr char HookReportingSwitchName[] = "Local\\Corvelle.Razido.Reporting";

// How long one report may hold up the caller. The program answers from its
// user-interface thread in well under a millisecond (a cross-process round
// trip costs about a quarter of one here); a second covers a thread that is
// momentarily busy painting or saving settings, yet keeps a hung program
// from stalling anyone's icon calls for long, and after five seconds of not
// pumping the system reports it hung and the wait ends at once.
inline constexpr std::uint32_t HookAnswerTimeoutMs = 1000;
// After a report that timed out, a program's calls of this long are not
// asked about (they reach the notification area, but those of icons the
// program last held back stay held back), and a live program is asked again
// after it. Also how long a missing block is taken as missing.
inline constexpr std::uint32_t HookPassPeriodMs = 5000;

// --- The 64-bit helper -------------------------------------------------------

// Set by the helper of the instance with that process ID once its hooks are
// on, and by the instance to end it.
inline std::string Hook64OnEventName(std::uint32_t instanceProcessId) {
  return "Local\\Corvelle.Hook64." + std::to_string(instanceProcessId) + ".On";
}
inline std::string Hook64OffEventName(std::uint32_t instanceProcessId) {
  return "Local\\Corvelle.Hook64." + std::to_string(instanceProcessId) + ".Off";
}
// How long switching on waits for the helper's hooks, and switching off for
// its end. The wait on is what lets "TaskbarCreated", sent right after,
// bring 64-bit programs' icons in too.
inline constexpr std::uint32_t Hook64StartWaitMs = 3000;
inline constexpr std::uint32_t Hook64EndWaitMs = 3000;
// How long the helper keeps the hook that reaches 64-bit programs that were
// already running (each is sent a message at once) before it settles.
inline constexpr std::uint32_t Hook64CatchUpMs = 10000;

// --- The watchdog ------------------------------------------------------------

// The block of the windows the instance sent to the tray, and the event it
// sets when it ends normally, named after the instance's process ID:
// "Local\Corvelle.Watchdog.<pid>" and "Local\Corvelle.Watchdog.<pid>.End".
inline std::string WatchdogBlockName(std::uint32_t instanceProcessId) {
  return "Local\\Corvelle.Watchdog." + std::to_string(instanceProcessId);
}
inline std::string WatchdogEndEventName(std::uint32_t instanceProcessId) {
  return WatchdogBlockName(instanceProcessId) + ".End";
}
inline constexpr std::uint32_t WatchdogBlockSize = 4096;
// How long a normal end waits for the watchdog to go, so that no process of
// the instance is left behind (an installer may replace its file next).
inline constexpr std::uint32_t WatchdogEndWaitMs = 3000;

}  // namespace corvelle
