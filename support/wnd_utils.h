#pragma once
// Utilities that look at or change other programs' windows.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace corvelle {

// The top of `window`'s owner chain; the window itself when it has no owner,
// 0 for 0.
WindowHandle GetRootOwner(Platform& platform, WindowHandle window);

// Whether the system offers SetLayeredWindowAttributes.
bool IsLayeringAvailable(Platform& platform);

// Makes `window` layered with the given opacity and/or colour key, or takes
// the layered style off again (and repaints) when neither is used. Does
// nothing where layering is not available.
void SetWindowAlpha(Platform& platform, WindowHandle window, bool useAlpha, std::uint8_t alpha,
                    bool useColorKey, ColorRef colorKey);

// An icon that the object holding it does not own.
struct TIcon {
  IconHandle Handle = 0;
};

// A read-only view of any program's top-level window.
// How long the user-interface thread waits for a window of another program
// to answer a message. A program that does not answer in that time is taken
// as hung: Corvelle's own windows must never freeze with it.
inline constexpr std::uint32_t ForeignWindowAnswerMs = 500;

class TTaskWnd {
 public:
  TTaskWnd(Platform& platform, WindowHandle handle) : Handle(handle), platform_(platform) {}

  const WindowHandle Handle;

  std::string Caption() const;
  // The window's large icon, or its class icon when it answers with none or
  // does not answer within ForeignWindowAnswerMs.
  const TIcon& Icon();

 private:
  Platform& platform_;
  std::optional<TIcon> icon_;
};

}  // namespace corvelle
