/*
 * Keeps the lines in a vector of text and object pairs. Each mutation that alters the vector calls
 * the virtual Changed once afterwards, so a subclass can follow edits. Name=value lookups find the
 * first line containing '=' whose name matches without regard to ASCII case.
 */
#include "framework/string_list.h"

#include <stdexcept>

#include "platform/text.h"

namespace corvelle {

std::size_t TStringList::Add(std::string text, TObject* object) {
  items_.push_back({std::move(text), object});
  Changed();
  return items_.size() - 1;
}

void TStringList::Insert(std::size_t index, std::string text, TObject* object) {
  // An index equal to Count is allowed and appends.
  if (index > items_.size()) throw std::out_of_range("List index out of bounds");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), {std::move(text), object});
  Changed();
}

void TStringList::Delete(std::size_t index) {
  if (index >= items_.size()) throw std::out_of_range("List index out of bounds");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list, like assigning a list to itself, reports no change.
  if (items_.empty()) return;
  items_.clear();
  Changed();
}

void TStringList::Assign(const TStringList& source) {
  if (&source == this) return;
  items_ = source.items_;
  Changed();
}

int TStringList::IndexOf(std::string_view text) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (SameTextAscii(items_[i].text, text)) return static_cast<int>(i);
  }
  return -1;
}

std::string_view TStringList::NameOf(std::string_view line) {
  const auto equals = line.find('=');
  return equals == std::string_view::npos ? line : line.substr(0, equals);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const std::string_view line = items_[i].text;
    // A line without '=' has no name, so "Color" does not match the name Color.
    if (line.find('=') != std::string_view::npos && SameTextAscii(NameOf(line), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string TStringList::Value(std::string_view name) const {
  const int index = IndexOfName(name);
  if (index < 0) return {};
  const std::string& line = items_[static_cast<std::size_t>(index)].text;
  // Only the first '=' separates: for "a=b=c" the value is "b=c".
  return line.substr(line.find('=') + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(static_cast<std::size_t>(index));
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (index < 0) {
    Add(std::move(line));
  } else {
    // The name is rewritten as passed, so "COLOR=red" set through "color" to blue becomes
    // "color=blue"; the attached object stays.
    items_[static_cast<std::size_t>(index)].text = std::move(line);
    Changed();
  }
}

}  // namespace corvelle
