// The values attached to views, by the view's address.
#include "Utils/controls/view_decoration_store.h"

#include <iterator>
#include <map>
#include <memory>

namespace utils {

namespace {

// Storage attached to views: an entry whose view is gone reads as new.
std::map<const View*, Decorations>& decorationStore() {
  static std::map<const View*, Decorations> m;
  return m;
}

}  // namespace

Decorations& decorationsOf(const View& v) {
  auto& m = decorationStore();
  auto it = m.find(&v);
  if (it != m.end() && !it->second.owner.expired()) return it->second;
  for (auto i = m.begin(); i != m.end();) i = i->second.owner.expired() ? m.erase(i) : std::next(i);
  Decorations fresh;
  fresh.owner = std::const_pointer_cast<View>(v.weak_from_this().lock());
  return m.insert_or_assign(&v, fresh).first->second;
}

const Decorations* peekDecorations(const View& v) {
  auto it = decorationStore().find(&v);
  if (it == decorationStore().end() || it->second.owner.expired()) return nullptr;
  return &it->second;
}

}  // namespace utils
