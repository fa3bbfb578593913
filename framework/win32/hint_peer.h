#pragma once
// The real window of a THintWindow: a borderless popup that never takes the
// focus or the mouse.

#include <memory>

#include "framework/hint_window.h"
#include "framework/peer.h"

namespace corvelle::win32 {

std::unique_ptr<IControlPeer> MakeHintPeer(THintWindow& hint);

}  // namespace corvelle::win32
