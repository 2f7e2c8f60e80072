// Named pictures: the bundle's artwork, our own pictures drawn in code, or
// a placeholder that keeps the name. Drawn pictures are simple shapes at
// scale 2, painted with 4 x 4 samples per pixel so that edges are smooth.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/picture_drawing.h"

namespace platform::ui {

namespace {

// The key a picture name is drawn under: the name without "@2x" and
// without a picture extension.
std::string baseName(std::string name) {
  for (const char* ext : {".png", ".jpg", ".gif"}) {
    size_t n = std::string(ext).size();
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "@2x") == 0) name.resize(name.size() - 3);
  return name;
}

const drawing::PainterTable& painters() {
  static const drawing::PainterTable table = [] {
    drawing::PainterTable t;
    // The task pages come before the controls: their add sign is the
    // picture "addIcon" shows.
    drawing::addChatPictures(t);
    drawing::addContactPictures(t);
    drawing::addTaskPictures(t);
    drawing::addControlPictures(t);
    drawing::addConversationPictures(t);
    return t;
  }();
  return table;
}

std::mutex g_cache_mutex;
std::map<std::string, ImagePtr>& cache() {
  static std::map<std::string, ImagePtr> c;
  return c;
}

}  // namespace

std::vector<std::string> Image::builtInPictureNames() {
  std::vector<std::string> out;
  for (const auto& [name, painter] : painters()) out.push_back(name);
  out.push_back("face_<code>");
  return out;
}

ImagePtr Image::pictureNamed(const std::string& name, Size size) {
  if (name.empty()) return nullptr;
  if (auto img = bundleImageNamed(name)) return img;
  std::string key = baseName(name);
  {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
  }
  ImagePtr drawn;
  auto p = painters().find(key);
  if (p != painters().end()) {
    drawn = p->second(name);
  } else if (key.rfind("face_", 0) == 0 || key.rfind("rtx_face_", 0) == 0) {
    drawn = drawing::face(name);
  }
  if (drawn) {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    cache()[name] = drawn;
    return drawn;
  }
  // A light grey stand-in of the asked size; it is not cached, since each
  // caller may ask for another size.
  Size s = size.width > 0 && size.height > 0 ? size : Size{40, 40};
  auto filled = Image::filled(Color::lightGray(), s, 2);
  if (!filled) filled = Image::filled(Color::lightGray(), Size{1, 1}, 2);
  auto placeholder = std::const_pointer_cast<Image>(filled);  // made here, shared with no one yet
  placeholder->name = name;
  placeholder->isPlaceholder = true;
  return placeholder;
}

}  // namespace platform::ui
