#pragma once
// A page control: tabs over pages, one page shown at a time. Its pages are
// the TTabSheet controls it contains, in the order they were put in it.

#include <vector>

#include "framework/control.h"

namespace corvelle {

class TTabSheet : public TControl {
 public:
  std::string_view ClassName() const override { return "TTabSheet"; }
  int HelpContext = 0;
};

class TPageControl : public TControl {
 public:
  std::string_view ClassName() const override { return "TPageControl"; }
  const TPropertyTable& Properties() const override { return Table(); }
  static const TPropertyTable& Table();

  std::vector<TTabSheet*> Pages() const;
  std::size_t PageCount() const { return Pages().size(); }
  int ActivePageIndex() const;
  TTabSheet* ActivePage() const { return activePage_; }
  // A different page runs OnChange, as the user's choice of tab would.
  void SetActivePageIndex(int index);
  void SetActivePage(TTabSheet* page);
  TNotifyHandler OnChange;

 protected:
  void ControlRemoved(TControl& child) override;

 private:
  TTabSheet* activePage_ = nullptr;
};

}  // namespace corvelle
