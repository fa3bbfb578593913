#pragma once
// The main window's size in design units.

namespace corvelle {

inline constexpr int MainFormWidth = 330;
inline constexpr int MainFormHeight = 470;

}  // namespace corvelle
