#pragma once
// The program's entry: what one process of Corvelle does from its start to
// its end. It keeps a single running instance through the shared marker
// "ern735605", reads the first command-line argument, and for a normal run
// puts a pending hook library in place, creates the main window hidden and
// runs the message loop.
//
// The framework's part (the application window, the main window, the loop)
// is reached through IProgramHost, so that the sequence itself runs the same
// natively against the fake platform and under Windows.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/process_contracts.h"

namespace corvelle {

inline constexpr char AppTitle[] = "Corvelle";
// The logon entry: the value's name under the run keys and the switch it
// starts the program with.
inline constexpr char AutostartAlias[] = "Corvelle";
inline constexpr char AutostartParams[] = "/start";
inline constexpr char PendingHookLibraryName[] = "Razido.dl_";
inline constexpr char PendingHook64LibraryName[] = "Razido64.dl_";

enum class TStartSwitch : std::uint8_t { Normal, Start, Install, Unist };

// The switch named by the first argument (`/start`, `/install`, `/unist`,
// compared by the ANSI case rules); any other first argument, or none, is a
// normal run. Further arguments are not looked at.
TStartSwitch ParseStartSwitch(ISystem& system, const std::vector<std::string>& arguments);

// What the entry needs from the user-interface framework.
class IProgramHost {
 public:
  virtual ~IProgramHost() = default;

  virtual void SetTitle(std::string_view title) = 0;
  virtual void SetHelpFile(std::string_view helpFile) = 0;
  // Readies the framework. Creates no window: a process that only installs
  // or starts the program shows nothing.
  virtual void Initialize() = 0;
  // The hidden top-level window that owns the main window and stands for
  // the running instance (its handle goes into the marker). Made on the
  // first call; only a normal run asks for it.
  virtual WindowHandle ApplicationWindow() = 0;
  // Creates the main window without showing it. Its set-up signals
  // "zaboj7452" when it is done (see SignalStarted).
  virtual void CreateMainForm() = 0;
  // Runs the message loop until the framework is asked to terminate.
  virtual void Run() = 0;
  // Asks the framework to end the process's message processing.
  virtual void Terminate() = 0;
  // The framework's default handling of an error no handler caught: its
  // text in a message box captioned "Corvelle". Never throws.
  virtual void HandleException(std::exception_ptr error) noexcept = 0;
};

// One whole process of the program; `arguments` are the command-line
// arguments after the program's own name. Answers the exit code: 0, also
// for a second start that ends quietly; 1 when the instance could not run
// because its windows could not be made or its loop failed (the framework
// has reported the error).
int RunProgram(Platform& platform, IProgramHost& host, const std::vector<std::string>& arguments);

// Releases a starter that waits on "zaboj7452"; the main window calls it at
// the end of its set-up. Answers the event, to be kept open for the life of
// the process, as the starter may still be opening it; null, and nothing
// happens, when no starter waits.
[[nodiscard]] std::unique_ptr<IEvent> SignalStarted(Platform& platform);

// The executable's folder: its path up to and including the last backslash.
std::string ProgramFolder(Platform& platform);

}  // namespace corvelle
