/*
 * Builds keyboard and mouse INPUT records and sends them with SendInput, so they arrive as real
 * input.
 */
#include "tests/e2e/harness/input.h"

#include <utility>

namespace corvelle::e2e {

bool SendInputs(std::vector<INPUT> inputs) {
  return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
         inputs.size();
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT MouseInput(DWORD flags, POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if ((flags & MOUSEEVENTF_MOVE) != 0) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
    // Absolute moves span 0 to 65535 across the screen. On a 1024-pixel-wide screen, x 1023 gives
    // 65535 and x 512 gives 32799.
    input.mi.dx = at.x * 65535 / (width - 1);
    input.mi.dy = at.y * 65535 / (height - 1);
  }
  return input;
}

bool PressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) inputs.push_back(KeyInput(key, false));
  // Walks the list backwards, so for {VK_CONTROL, VK_MENU, 'J'} the keys go up in the order J,
  // Alt, Ctrl.
  for (auto key = keys.end(); key != keys.begin();) inputs.push_back(KeyInput(*--key, true));
  return SendInputs(std::move(inputs));
}

bool ClickAt(POINT at, DWORD down, DWORD up) {
  // Both events go in one SendInput call, so no other input can come between the press and the
  // release.
  return SendInputs(
      {MouseInput(MOUSEEVENTF_MOVE | down, at), MouseInput(MOUSEEVENTF_MOVE | up, at)});
}

}  // namespace corvelle::e2e
