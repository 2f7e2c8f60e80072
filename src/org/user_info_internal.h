// What the profile screens' files share: the value rows' identifier and
// tags, and the one dialing web view of all cards.
#pragma once

#include <memory>

#include "platform/ui/web_view.h"

namespace org::user_info {

inline constexpr const char* kValueCellId = "Cell1";
inline constexpr int kKeyTag = 1, kValueTag = 2;

// The one dialing web view of all cards, made on first use.
inline std::shared_ptr<platform::ui::WebView>& sharedDialingWebView() {
  static std::shared_ptr<platform::ui::WebView> view;
  return view;
}

}  // namespace org::user_info
