#pragma once
// Real windows for the framework's owner-drawn grid and its hint window.

#include <memory>

#include "framework/control.h"
#include "framework/peer.h"

namespace corvelle::win32 {

// The peer of a TDrawGrid or a THintWindow; null for any other control.
std::unique_ptr<IControlPeer> CreateGridPeer(TControl& control);

}  // namespace corvelle::win32
