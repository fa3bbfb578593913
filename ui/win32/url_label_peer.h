#pragma once
// The window of a link label: the label's text in its own colour and
// underlined font over its parent's background, the hand cursor, and mouse
// releases passed to the label with the keys and buttons held.

#include <memory>

#include "framework/peer.h"
#include "ui/url_label.h"

namespace corvelle::win32 {

std::unique_ptr<IControlPeer> CreateUrlLabelPeer(TQvURLLabel& label);

}  // namespace corvelle::win32
