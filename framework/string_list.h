#pragma once
// TStringList: an ordered list of strings, each with an attached object that
// the list does not own, and name=value access to lines. Names compare
// without regard to ASCII case.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component.h"

namespace corvelle {

class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = default;
  TStringList& operator=(const TStringList&) = default;
  virtual ~TStringList() = default;

  std::size_t Count() const { return items_.size(); }
  const std::string& Strings(std::size_t index) const { return items_.at(index).text; }
  TObject* Objects(std::size_t index) const { return items_.at(index).object; }

  std::size_t Add(std::string text, TObject* object = nullptr);
  void Insert(std::size_t index, std::string text, TObject* object = nullptr);
  void Delete(std::size_t index);
  virtual void Clear();
  // The strings and objects of `source`, in its order.
  void Assign(const TStringList& source);
  // Index of the first string equal to `text` without regard to ASCII case; -1 when none.
  int IndexOf(std::string_view text) const;

  // Lines of the form name=value: the name is the text before the first "=".
  static std::string_view NameOf(std::string_view line);
  int IndexOfName(std::string_view name) const;
  // The value of the first line with that name; empty when none.
  std::string Value(std::string_view name) const;
  // Replaces the first line with that name, or adds one; an empty value
  // deletes the line instead.
  void SetValue(std::string_view name, std::string_view value);

 protected:
  // Called after every change of the list.
  virtual void Changed() {}

 private:
  struct Item {
    std::string text;
    TObject* object;
  };
  std::vector<Item> items_;
};

}  // namespace corvelle
