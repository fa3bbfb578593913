#pragma once
// TImageList: images of one size, referred to by position. The images
// themselves are handles that the Win32 layer makes and owns.

#include <cstdint>
#include <vector>

#include "framework/component.h"

namespace corvelle {

class TImageList : public TComponent {
 public:
  TImageList(int width = 16, int height = 16) : width_(width), height_(height) {}
  std::string_view ClassName() const override { return "TImageList"; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::size_t Count() const { return images_.size(); }
  std::uint32_t Image(std::size_t index) const { return images_.at(index); }
  void Add(std::uint32_t image) { images_.push_back(image); }
  void Clear() { images_.clear(); }

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> images_;
};

}  // namespace corvelle
