/*
 * Keeps the active tab as a pointer to one of the control's TTabSheet children; indexes are found
 * by scanning Pages() on each call, and every change goes through SetActivePage, which mirrors it
 * to the peer and then runs OnChange.
 */
#include "framework/page_control.h"

namespace corvelle {

const TPropertyTable& TPageControl::Table() {
  static const TPropertyTable table(&TControl::Table(),
                                    {{"ActivePageIndex", TPropertyKind::Integer}});
  return table;
}

// Children that are not TTabSheet are skipped, so indexes count tab sheets only.
std::vector<TTabSheet*> TPageControl::Pages() const {
  std::vector<TTabSheet*> pages;
  for (TControl* child : Controls()) {
    if (auto* page = dynamic_cast<TTabSheet*>(child)) pages.push_back(page);
  }
  return pages;
}

int TPageControl::ActivePageIndex() const {
  const std::vector<TTabSheet*> pages = Pages();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] == activePage_) return static_cast<int>(i);
  }
  return -1;
}

void TPageControl::SetActivePageIndex(int index) {
  const std::vector<TTabSheet*> pages = Pages();
  // An index out of range, -1 included, clears the active page.
  SetActivePage(index >= 0 && index < static_cast<int>(pages.size())
                    ? pages[static_cast<std::size_t>(index)]
                    : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A page of another parent is ignored without notice.
  if (page != nullptr && page->Parent() != this) return;
  if (page == activePage_) return;
  activePage_ = page;
  Mirror(TChange::ActivePage);
  if (OnChange) OnChange(*this);
}

void TPageControl::ControlRemoved(TControl& child) {
  // The page is gone; no tab is chosen until the program picks one.
  if (&child == activePage_) activePage_ = nullptr;
}

}  // namespace corvelle
