#pragma once
// What the running instance leaves for its watchdog, corvelle-watchdog.exe:
// the windows it has sent to the tray, in a block of shared memory that the
// watchdog keeps open, so that they can be shown again when the instance dies
// with them hidden; and an event the instance sets when it ends normally,
// after which the watchdog has nothing to do.
//
// Both are named after the instance's process ID: a watchdog still busy with
// an instance that has died never shares them with the next instance.
//
// The block: the tag "CVWD", the layout version, the number of records, then
// that many records of four 32-bit values (the window, its process, the
// icon's window and ID), all little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/process_contracts.h"
#include "platform/types.h"

namespace corvelle {

inline constexpr char WatchdogExeName[] = "corvelle-watchdog.exe";
inline constexpr std::size_t WatchdogHeaderSize = 16;
inline constexpr std::size_t WatchdogRecordSize = 16;
// The trayed windows the block can name; further ones are not guarded.
inline constexpr std::size_t WatchdogBlockCapacity =
    (WatchdogBlockSize - WatchdogHeaderSize) / WatchdogRecordSize;

// One window sent to the tray.
struct TrayedWindowRecord {
  WindowHandle window = 0;      // the hidden window
  std::uint32_t processId = 0;  // its process: a handle that has gone to
                                // another program's window by then is left alone
  WindowHandle iconWindow = 0;  // the icon that stands for it in the
  std::uint32_t iconId = 0;     // notification area
  bool operator==(const TrayedWindowRecord&) const = default;
};

// Writes `records` (the first WatchdogBlockCapacity of them) into `block`;
// a block smaller than WatchdogBlockSize is left alone. The records go in
// before their number, so that an instance ended in the middle leaves at
// worst a window twice or one already shown again, never a record half made.
void WriteTrayedWindows(std::span<std::byte> block, std::span<const TrayedWindowRecord> records);

// The records in `block`; none when it is too small, not such a block, of
// another layout, or claims more records than it can hold.
std::vector<TrayedWindowRecord> ReadTrayedWindows(std::span<const std::byte> block);

}  // namespace corvelle
