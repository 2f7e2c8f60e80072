// Pieces the address-book pages share: the person row record, the texts a
// page reads from an answer, the back button a page gives the page it
// opens, and the grey overlay under the search field.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "shell/qz_view_controller.h"

struct EmployeeInfo {
  std::string employeeID;
  std::string employeeName;
  std::string jobName;
  std::string orgName;
  std::string userName;
};

namespace addressbook {

// The text of a field: a missing or null value, and anything that is not
// text or a number, read as empty text.
std::string textOf(const nlohmann::json* object, const char* key);
// The list under the key; anything that is not a list counts as empty.
const nlohmann::json& listOf(const nlohmann::json* object, const char* key);
// "count" as an integer (a number or a numeric text; 0 otherwise).
long countOf(const nlohmann::json* object);

// The page's title, drawn in the navigation bar and naming the page.
void setPageTitle(QZViewController& page, const std::string& text);

// The left bar button "nav_icon_back" that runs the action.
void setBackButton(platform::ui::ViewController& screen, std::function<void()> action);

// A label of the rows: system font of the size, clear background.
std::shared_ptr<platform::ui::Label> rowLabel(platform::ui::Rect frame, double fontSize, platform::ui::Color color,
                                              const std::string& text);

inline const platform::ui::Color kRowText = platform::ui::Color::rgb255(58, 64, 74);
inline const platform::ui::Color kRowSubText = platform::ui::Color::rgb255(155, 163, 172);
inline const platform::ui::Color kListBackground = platform::ui::Color::rgb255(236, 239, 241);
inline const platform::ui::Color kListSeparator = platform::ui::Color::rgb255(231, 235, 236);

// The grey overlay laid under the search field while it is edited; a tap
// on it runs the tap action.
class SearchOverlay : public platform::ui::View {
 public:
  explicit SearchOverlay(platform::ui::Rect frame);
  bool handleTap(platform::ui::View&, platform::ui::Point) override;
  std::function<void()> onTap;
};

}  // namespace addressbook
