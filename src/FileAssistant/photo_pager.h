// What the two picture pagers (the picture viewer and the picked-picture
// preview) share: a sideways pager with one full-screen page per picture,
// laid out side by side; the page under the pager's offset; the title that
// gives the position ("3 / 12"); and the order in which the pictures around
// the one on screen are loaded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileAssistant/zooming_photo_page.h"
#include "platform/ui/scroll_view.h"

namespace fileassistant::pager {

// A pager that pages sideways, without scroll indicators, telling `delegate`.
std::shared_ptr<platform::ui::ScrollView> makePager(platform::ui::ScrollViewDelegate* delegate, int tag);

// Puts `page` on the pager as picture `index` (from 0): it follows the
// pager's size and is read out as "picture N".
void addPage(platform::ui::ScrollView& pager, const std::shared_ptr<ZoomingPhotoPage>& page, int index);

// The container and the pager at screen size, the container's bottom at
// the bottom of `root` (the pages lie also under the bars), and the pages
// side by side in it.
template <class Page>
void layoutPages(const platform::ui::View& root, platform::ui::View& container, platform::ui::ScrollView& pager,
                 const std::vector<std::shared_ptr<Page>>& pages);

// Shows page `index` (nothing for a negative one).
void scrollToPage(platform::ui::ScrollView& pager, int index, bool animated);

// The page whose left edge the offset has passed, not limited to the pages
// there are (a pull past either end gives -1 or the count); none while the
// pager has no width.
std::optional<int> pageUnderOffset(const platform::ui::ScrollView& pager);

// The position title, "3 / 12" for `current` 2 of twelve; an empty
// (untranslated) slash text is "/".
std::string positionTitle(int current, int count, std::string slash);

// The pictures to load for `current`: itself (as given; the caller checks
// it), then up to two before it (nearest first), then up to two after it,
// those within 0 to count - 1.
std::vector<int> loadOrder(int current, int count);

// ---- template definition ----

void layoutPagerFrames(const platform::ui::View& root, platform::ui::View& container, platform::ui::ScrollView& pager,
                       size_t pageCount);

template <class Page>
void layoutPages(const platform::ui::View& root, platform::ui::View& container, platform::ui::ScrollView& pager,
                 const std::vector<std::shared_ptr<Page>>& pages) {
  layoutPagerFrames(root, container, pager, pages.size());
  const platform::ui::Rect frame = pager.frame();
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i]->setFrame(platform::ui::Rect(static_cast<double>(i) * frame.width(), 0, frame.width(), frame.height()));
  }
}

}  // namespace fileassistant::pager
