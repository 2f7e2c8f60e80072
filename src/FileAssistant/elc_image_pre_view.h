// One page of the picked-picture preview: a zooming picture page whose
// single taps go to the photo delegate (which toggles full screen).
#pragma once

#include "FileAssistant/zooming_photo_page.h"

namespace fileassistant {

class ELCImagePreView;

class ELCImagePreViewDelegate {
 public:
  virtual ~ELCImagePreViewDelegate() = default;
  virtual void didTapELCImagePreView(ELCImagePreView& page) = 0;
};

class ELCImagePreView : public ZoomingPhotoPage {
 public:
  explicit ELCImagePreView(platform::ui::Rect frame) : ZoomingPhotoPage(frame) {}
  ELCImagePreViewDelegate* photoDelegate = nullptr;  // not owned

 protected:
  void pageTapped() override {
    if (photoDelegate) photoDelegate->didTapELCImagePreView(*this);
  }
};

}  // namespace fileassistant
