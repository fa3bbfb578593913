/*
 * Loads bitmap resources by name and keeps them in function-local maps for the life of the
 * process, so every handle returned is owned by a cache and must not be deleted by the caller.
 * `ResourceImageOn` builds on `ResourceBitmap`: it fills a new bitmap with a system colour and
 * ANDs the resource onto it, caching one result per name and colour pair. Failed loads are cached
 * too, as null, so a missing name is not looked up again.
 */
#include "framework/win32/resource_images.h"

#include <map>
#include <string>
#include <utility>

#include "platform/win32/handles.h"
#include "platform/win32/window_base.h"

namespace corvelle::win32 {

HBITMAP ResourceBitmap(std::string_view name) {
  // `std::less<>` lets `find` take the string_view without building a string first.
  static std::map<std::string, UniqueBitmap, std::less<>> bitmaps;
  auto found = bitmaps.find(name);
  if (found == bitmaps.end()) {
    const std::string key(name);
    // A failed LoadImageA stores an empty bitmap, so this call and every later one for the name
    // return null without loading again.
    found = bitmaps
                .emplace(key, UniqueBitmap(static_cast<HBITMAP>(
                                  ::LoadImageA(ThisModule(), key.c_str(), IMAGE_BITMAP, 0, 0, 0))))
                .first;
  }
  return found->second.get();
}

namespace {

UniqueBitmap LayOn(HBITMAP image, int background) {
  BITMAP info{};
  // A handle that is not a bitmap yields no size, and so no image.
  if (::GetObjectA(image, sizeof info, &info) == 0) return {};
  const WindowDc screen(nullptr);
  if (!screen) return {};
  UniqueBitmap result(::CreateCompatibleBitmap(screen.get(), info.bmWidth, info.bmHeight));
  const UniqueMemoryDc target(::CreateCompatibleDC(screen.get()));
  const UniqueMemoryDc source(::CreateCompatibleDC(screen.get()));
  // Any failed creation returns nothing; what was made is released as the locals go.
  if (!result || !target || !source) return {};
  {
    const SelectedObject drawnOn(target.get(), result.get());
    const SelectedObject drawnFrom(source.get(), image);
    const RECT all{0, 0, info.bmWidth, info.bmHeight};
    ::FillRect(target.get(), &all, ::GetSysColorBrush(background));
    ::BitBlt(target.get(), 0, 0, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCAND);
  }
  return result;
}

}  // namespace

HBITMAP ResourceImageOn(std::string_view name, int background) {
  static std::map<std::pair<std::string, int>, UniqueBitmap> images;
  std::pair<std::string, int> key(name, background);
  auto found = images.find(key);
  if (found == images.end()) {
    HBITMAP image = ResourceBitmap(name);
    found =
        images.emplace(std::move(key), image != nullptr ? LayOn(image, background) : UniqueBitmap())
            .first;
  }
  return found->second.get();
}

}  // namespace corvelle::win32
