#pragma once
// TImageList: images of one size, referred to by position. Each image is
// the name of a bitmap among the program's resources; the Win32 layer loads
// and keeps the bitmaps.

#include <string>
#include <utility>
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
  const std::string& Image(std::size_t index) const { return images_.at(index); }
  void Add(std::string resourceName) { images_.push_back(std::move(resourceName)); }
  void Clear() { images_.clear(); }

 private:
  int width_;
  int height_;
  std::vector<std::string> images_;
};

}  // namespace corvelle
