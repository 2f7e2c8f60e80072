// Views made from interface files by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ui/view.h"

namespace utils {

using platform::ui::View;

// Views from interface files: an interface file is a named maker of its
// top-level objects, given the file's owner.
class XibViewUtils {
 public:
  using Maker = std::function<std::vector<std::shared_ptr<View>>(const void* owner)>;
  static void registerXib(const std::string& name, Maker maker);
  static void unregisterXib(const std::string& name);
  // The first top-level object, or nothing (no such file, or none in it).
  static std::shared_ptr<View> loadViewFromXibNamedWithFileOwner(const std::string& name, const void* owner);
  // The same with the class itself (its type_info) as the owner.
  template <typename Owner>
  static std::shared_ptr<View> loadViewFromXibNamed(const std::string& name) {
    return loadViewFromXibNamedWithFileOwner(name, &typeid(Owner));
  }
};

// The base of views laid out in an interface file named after their class.
// Each view class names its file with `static constexpr const char* kXibName`
// (its class name).
template <typename Self>
class XibView : public View {
 public:
  using View::View;
  // The first top-level view of the class's interface file, the class as its
  // owner; nothing when the file is missing, empty, or starts with a view of
  // another class.
  static std::shared_ptr<Self> loadFromXib() {
    return std::dynamic_pointer_cast<Self>(XibViewUtils::loadViewFromXibNamed<Self>(Self::kXibName));
  }
};

}  // namespace utils
