// What a page shows without layout: its text blocks, links, buttons and
// form fields in document order, white space collapsed as a browser does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/web/html_document.h"

namespace platform::ui::web {

struct PageItem {
  enum class Kind { Text, Link, Button, Field };
  Kind kind = Kind::Text;
  std::string text;  // the block's text, a link's or button's title, a field's value
  uint64_t nodeId = 0;
  std::string placeholder;  // fields
  bool secure = false;      // password fields
};

std::vector<PageItem> pageItems(const HtmlDocument& document);

}  // namespace platform::ui::web
