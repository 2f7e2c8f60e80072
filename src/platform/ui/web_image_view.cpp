#include "platform/ui/web_image_view.h"

#include <map>
#include <utility>

namespace platform::ui {

namespace {

// What each view (and slot of it: a button's image or background) asked for
// last. Used on the main thread only.
struct Binding {
  std::weak_ptr<View> view;
  std::string url;
  uint64_t token = 0;
  uint64_t generation = 0;
};

using Slot = std::pair<const View*, int>;

std::map<Slot, Binding>& bindings() {
  static std::map<Slot, Binding> table;
  return table;
}
uint64_t nextGeneration = 1;

// The binding of a live view; a stale one (a view gone, whose address a new
// view took) is dropped.
Binding* bindingOf(const Slot& slot) {
  auto& table = bindings();
  auto it = table.find(slot);
  if (it == table.end()) return nullptr;
  if (it->second.view.expired()) {
    table.erase(it);
    return nullptr;
  }
  return &it->second;
}

void forget(const Slot& slot) {
  if (Binding* b = bindingOf(slot)) {
    if (b->token) WebImageManager::shared().cancelOperation(b->token);
    bindings().erase(slot);
  }
}

// Asks for `url` on behalf of the view's slot; `show` puts a picture in.
void load(View& view, int slotIndex, const std::string& url, ImagePtr placeholder, WebImageOptions options,
          std::function<void(View&, ImagePtr)> show, WebImageViewCompletion done) {
  Slot slot{&view, slotIndex};
  forget(slot);
  // Now and then the bindings of views that went away are swept.
  if (nextGeneration % 256 == 0) {
    auto& table = bindings();
    for (auto it = table.begin(); it != table.end();) it = it->second.view.expired() ? table.erase(it) : std::next(it);
  }
  auto& manager = WebImageManager::shared();
  ImagePtr cached = manager.imageFromMemoryCache(url);
  // A refresh shows what is cached until the new copy arrives.
  show(view, cached && options.refreshCached ? cached : placeholder);
  view.setNeedsDisplay();
  if (url.empty()) {
    if (done) done(nullptr, WebImageCacheType::None);
    return;
  }
  uint64_t generation = nextGeneration++;
  bindings()[slot] = Binding{view.weak_from_this(), url, 0, generation};
  std::weak_ptr<View> weak = view.weak_from_this();
  uint64_t token = manager.downloadWithURL(
      url, options, [weak, slot, generation, show, done](ImagePtr image, WebImageCacheType from, const std::string&) {
        auto target = weak.lock();
        if (!target) return;
        Binding* b = bindingOf(slot);
        if (!b || b->generation != generation) return;  // another address by now
        b->token = 0;
        if (image) {
          show(*target, image);
          target->setNeedsDisplay();
        }
        if (done) done(image, from);
      });
  if (Binding* b = bindingOf(slot); b && b->generation == generation) b->token = token;
}

}  // namespace

void setImageWithURL(ImageView& view, const std::string& url, ImagePtr placeholder, WebImageOptions options,
                     WebImageViewCompletion done) {
  load(view, 0, url, std::move(placeholder), options,
       [](View& v, ImagePtr image) { static_cast<ImageView&>(v).image = std::move(image); }, std::move(done));
}

void setImageWithURL(Button& button, const std::string& url, ImagePtr placeholder, unsigned state,
                     WebImageOptions options, WebImageViewCompletion done) {
  load(button, 1 + static_cast<int>(state), url, std::move(placeholder), options,
       [state](View& v, ImagePtr image) { static_cast<Button&>(v).setImage(std::move(image), state); },
       std::move(done));
}

void setBackgroundImageWithURL(Button& button, const std::string& url, ImagePtr placeholder, unsigned state,
                               WebImageOptions options) {
  load(button, 1001 + static_cast<int>(state), url, std::move(placeholder), options,
       [state](View& v, ImagePtr image) { static_cast<Button&>(v).setBackgroundImage(std::move(image), state); },
       {});
}

void cancelCurrentImageLoad(View& view) {
  auto& table = bindings();
  for (auto it = table.lower_bound(Slot{&view, -1}); it != table.end() && it->first.first == &view;) {
    if (it->second.token) WebImageManager::shared().cancelOperation(it->second.token);
    it = table.erase(it);
  }
}

std::string imageURLOf(const View& view) {
  auto& table = bindings();
  for (auto it = table.lower_bound(Slot{&view, -1}); it != table.end() && it->first.first == &view; ++it) {
    if (!it->second.view.expired()) return it->second.url;
  }
  return "";
}

}  // namespace platform::ui
