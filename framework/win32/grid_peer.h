#pragma once
// The real window of the framework's owner-drawn grid.

#include <memory>

#include "framework/grid.h"
#include "framework/peer.h"

namespace corvelle::win32 {

std::unique_ptr<IControlPeer> MakeGridPeer(TDrawGrid& grid);

}  // namespace corvelle::win32
