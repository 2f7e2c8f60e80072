/*
 * Turns loosely typed answer fields into plain values and builds the small view pieces the
 * address-book pages share. The readers accept a null object, a missing key or a wrong type and
 * fall back to empty text, an empty list or 0, so callers need no checks of their own.
 */
#include "office/addressbook/address_book_views.h"

#include <cmath>

#include "Utils/oa_tool.h"
#include "Utils/qz_utils.h"
#include "platform/checked_numbers.h"
#include "platform/ui/bar_button_item.h"

namespace addressbook {

std::string textOf(const nlohmann::json* object, const char* key) {
  if (!object || !object->is_object()) return "";
  auto it = object->find(key);
  // Numbers are let through, so an id sent as 1001 reads like one sent as text. Booleans, lists
  // and objects read as empty.
  if (it == object->end() || !(it->is_string() || it->is_number())) return "";
  const nlohmann::json& value = *it;
  return QZUtils::stringFromObject(&value).value_or("");
}

const nlohmann::json& listOf(const nlohmann::json* object, const char* key) {
  // The function returns a reference, so the fallback has to outlive the call. A list that is
  // found is a reference into the caller's object and lasts only as long as that does.
  static const nlohmann::json empty = nlohmann::json::array();
  if (!object || !object->is_object()) return empty;
  auto it = object->find(key);
  return it != object->end() && it->is_array() ? *it : empty;
}

long countOf(const nlohmann::json* object) {
  if (!object || !object->is_object()) return 0;
  auto it = object->find("count");
  if (it == object->end()) return 0;
  if (it->is_number()) {
    const double v = it->get<double>();
    // The range is checked before the cast, since converting a double that does not fit a long is
    // undefined. For example 12.7 gives 12, while -3 and 1e12 give 0.
    return std::isfinite(v) && v > 0 && v < 1e12 ? static_cast<long>(v) : 0;
  }
  if (it->is_string()) {
    // A negative text such as "-5" is raised to 0, matching the numeric branch.
    return std::max(0L, platform::leadingInteger<long>(it->get<std::string>(), 0L));
  }
  return 0;
}

void setPageTitle(QZViewController& page, const std::string& text) {
  // The qualified call runs the platform's own setTitle without virtual dispatch; the next line
  // goes through the page class's setTitle.
  page.platform::ui::ViewController::setTitle(text);
  page.setTitle(text);
}

void setBackButton(platform::ui::ViewController& screen, std::function<void()> action) {
  // A portal page makes its own back picture when it loads, which would
  // replace an item set here; it runs the opener's action instead.
  if (auto* page = dynamic_cast<QZViewController*>(&screen)) {
    page->setOpenerBackAction(std::move(action));
    return;
  }
  OATool::setNavigationBackButtonMethodSelf(screen, std::move(action));
  if (auto item = screen.navigationItem().leftBarButtonItem(); item && item->customView) {
    item->customView->accessibilityLabel = "返回";
  }
}

std::shared_ptr<platform::ui::Label> rowLabel(platform::ui::Rect frame, double fontSize, platform::ui::Color color,
                                              const std::string& text) {
  auto label = std::make_shared<platform::ui::Label>(frame);
  label->font = platform::ui::Font::systemFont(fontSize);
  label->backgroundColor = platform::ui::Color::clear();
  label->textColor = color;
  label->text = text;
  return label;
}

SearchOverlay::SearchOverlay(platform::ui::Rect frame) : View(frame) {
  backgroundColor = platform::ui::Color::rgb255(128, 128, 128);
  alpha = 0.5;
  accessibilityLabel = "搜索遮罩";
}

bool SearchOverlay::handleTap(platform::ui::View&, platform::ui::Point) {
  // Without an action set the tap does nothing, and the result is still true.
  if (onTap) onTap();
  return true;
}

}  // namespace addressbook
