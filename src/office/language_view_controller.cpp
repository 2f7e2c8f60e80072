/*
 * Shows two language rows and keeps the choice in selectedIndex until it is saved or dropped.
 * viewDidLoad reads the stored language into the index, a tap changes the index and reloads the
 * table, and the cells draw their checkmark from it. Nothing outside the screen changes before
 * save, so cancel merely dismisses.
 */
#include "office/language_view_controller.h"

#include "Utils/language_tools.h"
#include "office/language_select_cell.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;
// The order is fixed by selectedIndex: row 0 is Chinese and row 1 English, as viewDidLoad and save
// both assume.
constexpr const char* kLanguageNames[] = {"简体中文", "English"};

platform::ui::BarButtonItemPtr imageButton(const char* image, const char* label, std::function<void()> action) {
  auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(0, 0, 44, 30));
  // The same picture in both states.
  button->setImage(platform::ui::Image::pictureNamed(image));
  button->setImage(platform::ui::Image::pictureNamed(image), platform::ui::kStateHighlighted);
  button->accessibilityLabel = label;
  // The action is moved into the button's handler and lives as long as that does, so callers
  // should capture weakly whatever owns the button.
  button->addTarget([action = std::move(action)](platform::ui::Control&) { action(); }, platform::ui::kTouchUpInside);
  return platform::ui::BarButtonItem::withCustomView(button);
}
}  // namespace

void LanguageViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  QZViewController::setTitle(shell::localizedText("System Language"));
  // The bar buttons belong to this controller's navigation item; a strong pointer in their actions
  // would form a cycle and keep the controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationItem().leftBarButtonItems = {imageButton("btn_cancel", "取消", [weak] {
    if (auto self = std::static_pointer_cast<LanguageViewController>(weak.lock())) self->cancel();
  })};
  navigationItem().rightBarButtonItems = {imageButton("btn_save_white.png", "保存", [weak] {
    if (auto self = std::static_pointer_cast<LanguageViewController>(weak.lock())) self->save();
  })};
  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->backgroundColor = platform::ui::Color::clear();
  tableView->setTableFooterView(std::make_shared<platform::ui::View>());
  view()->addSubview(tableView);
  // Anything but a stored "en", including no stored choice at all, selects row 0.
  selectedIndex = YCLanguageTools::shareInstance().defineUserLanguage() == std::optional<std::string>("en") ? 1 : 0;
}

std::shared_ptr<platform::ui::View> LanguageViewController::tableViewViewForHeaderInSection(platform::ui::TableView&, int) {
  return std::make_shared<platform::ui::View>(Rect(0, 0, platform::ui::Screen::width(), 10));
}

platform::ui::TableViewCellPtr LanguageViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                     platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<LanguageSelectCell>(table.dequeueReusableCellWithIdentifier("CellID"));
  if (!cell) cell = LanguageSelectCell::loadFromXib();
  // Guards the two-entry name table; a row outside it gets the cell as it stands.
  if (ip.row < 0 || ip.row > 1) return cell;
  cell->titleLabel->text = kLanguageNames[ip.row];
  cell->setCellPositionType(ip.row == 0 ? GroupTableViewCell::kFirst : GroupTableViewCell::kLast);
  // Set both ways for each row, because a new cell starts with a checkmark and a reused one keeps
  // its last state.
  cell->accessoryType = ip.row == selectedIndex ? platform::ui::TableViewCellAccessoryType::Checkmark
                                                : platform::ui::TableViewCellAccessoryType::None;
  return cell;
}

void LanguageViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || ip.row > 1) return;
  selectedIndex = ip.row;
  // Reloading moves the checkmark, since the previously chosen row has to lose its own.
  table.reloadData();
}

void LanguageViewController::cancel() { dismissViewControllerAnimated(true, nullptr); }

void LanguageViewController::save() {
  const bool english = selectedIndex == 1;
  // Stored before the notification goes out, so that a screen which reloads its texts on it finds
  // the new language already in place.
  YCLanguageTools::shareInstance().saveDefineUserLanguage(std::string(english ? "en" : "zh-Hans"));
  // The IM takes a number where the language store takes a code: 2 goes with "en", 1 with
  // "zh-Hans".
  shell::ImEntry::current().setLanguage(english ? 2 : 1);
  shell::Hud::showWarningWithText("设置成功");
  platform::NotificationCenter::defaultCenter().post("NN_ChangeAppLanguage");
  dismissViewControllerAnimated(true, nullptr);
}
