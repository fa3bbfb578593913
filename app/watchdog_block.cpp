#include "app/watchdog_block.h"

#include <algorithm>

namespace corvelle {
namespace {

constexpr std::uint32_t kTag = 0x44575643;  // "CVWD"
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kCountOffset = 8;

std::uint32_t Get(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) {
    value = (value << 8) | static_cast<std::uint32_t>(bytes[offset + i]);
  }
  return value;
}

void Put(std::span<std::byte> bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::byte>(value >> (8 * i));
}

}  // namespace

void WriteTrayedWindows(std::span<std::byte> block, std::span<const TrayedWindowRecord> records) {
  if (block.size() < WatchdogBlockSize) return;
  const std::size_t count = std::min(records.size(), WatchdogBlockCapacity);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = WatchdogHeaderSize + i * WatchdogRecordSize;
    Put(block, at, records[i].window);
    Put(block, at + 4, records[i].processId);
    Put(block, at + 8, records[i].iconWindow);
    Put(block, at + 12, records[i].iconId);
  }
  Put(block, 0, kTag);
  Put(block, 4, kVersion);
  Put(block, kCountOffset, static_cast<std::uint32_t>(count));
}

std::vector<TrayedWindowRecord> ReadTrayedWindows(std::span<const std::byte> block) {
  std::vector<TrayedWindowRecord> records;
  if (block.size() < WatchdogBlockSize) return records;
  if (Get(block, 0) != kTag || Get(block, 4) != kVersion) return records;
  const std::uint32_t count = Get(block, kCountOffset);
  if (count > WatchdogBlockCapacity) return records;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = WatchdogHeaderSize + i * WatchdogRecordSize;
    records.push_back(
        {Get(block, at), Get(block, at + 4), Get(block, at + 8), Get(block, at + 12)});
  }
  return records;
}

}  // namespace corvelle
