// The search bar details: its border, its cancel button's title and its
// text field, found among its parts as each system generation lays them.
#include "util/ui/UIAdapterUtil.h"

#include "util/ui/screen_services.h"

using namespace platform::ui;

void UIAdapterUtil::removeBorderOfSearchBar(SearchBar& bar) {
  if (isBefore7()) return;
  bar.borderWidth = 0.45;
  bar.borderColor = Color::clear();
}

namespace {
// The search bar's parts: its subviews before 7.0, the subviews of its first
// subview from 7.0; the last match wins.
template <class T>
T* findPart(SearchBar& bar) {
  const auto* list = &bar.subviews();
  if (!UIAdapterUtil::isBefore7()) {
    if (bar.subviews().empty()) return nullptr;
    list = &bar.subviews().front()->subviews();
  }
  T* found = nullptr;
  for (auto& v : *list) {
    if (auto* t = dynamic_cast<T*>(v.get())) found = t;
  }
  return found;
}
}  // namespace

void UIAdapterUtil::customCancelButton(SearchDisplayScreen& screen) {
  SearchBar* bar = screen.searchBar();
  if (!bar) return;
  bar->setShowsCancelButton(true);
  if (Button* cancel = findPart<Button>(*bar)) cancel->setTitle(util::ui::localized("cancel"));
}

TextField* UIAdapterUtil::getSearchBarTextField(SearchDisplayScreen& screen) {
  SearchBar* bar = screen.searchBar();
  return bar ? findPart<TextField>(*bar) : nullptr;
}
