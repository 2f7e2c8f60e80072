/*
 * Shows a five-row table of clearable caches and empties the chosen one after a confirmation. A
 * row's tag travels from the button through askToClear to the alert, where
 * alertViewClickedButtonAtIndex picks the deletion by it. Pictures and files belong to the IM,
 * which reports back through a completion handler; the web cache is emptied directly. Either way
 * the work ends in cleared(), which shows the message and reloads the sizes.
 */
#include "office/clear_cache_view_controller.h"

#include <cmath>
#include <cstdio>

#include "Utils/language_tools.h"
#include "office/clear_cache_table_view_cell.h"
#include "office/personal_page_rows.h"
#include "platform/checked_numbers.h"
#include "platform/paths.h"
#include "platform/url_cache.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/oa_global_manager.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;
// This array and the two below are parallel and indexed by row, so a row is added or moved in all
// three at once. The row heights, the row limit and the size checks further down use fixed row
// numbers and have to follow. An empty key belongs to a spacer row.
constexpr const char* kClearCacheTitleKeys[] = {"", "Picture", "File", "", "The Browser Cache"};
// A tag of 0 marks a spacer, which gets no button.
constexpr int kClearButtonTags[] = {0, ClearCacheViewController::kPicturesTag, ClearCacheViewController::kFilesTag, 0,
                                    ClearCacheViewController::kWebCacheTag};
constexpr int32_t kClearCachePositions[] = {GroupTableViewCell::kNoLines, GroupTableViewCell::kFirst,
                                            GroupTableViewCell::kLast, GroupTableViewCell::kNoLines,
                                            GroupTableViewCell::kSingle};
}  // namespace

void ClearCacheViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->backgroundColor = platform::ui::Color::clear();
  view()->addSubview(tableView);
}

void ClearCacheViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  QZViewController::setTitle(shell::localizedText("Clear Cache"));
  // The titles are rebuilt at each appearance, so they follow the current language. The array is
  // cleared first, since appending to the old one would keep the earlier titles in front.
  titleArray.clear();
  for (const char* key : kClearCacheTitleKeys) titleArray.push_back(*key ? shell::localizedText(key) : "");
  tableView->reloadData();
}

std::string ClearCacheViewController::sizeText(const std::string& bytes) {
  // The size arrives as text in bytes and is shown in whole units of 1048576, rounded: "5242880"
  // gives 5M and "400000" gives 0M.
  const double n = platform::leadingNumber(bytes, 0.0);
  // A stored value that is no byte count ("nan", "inf", below 0) shows 0M.
  if (!std::isfinite(n) || n < 0) return "0M";
  char text[32];
  std::snprintf(text, sizeof text, "%.0fM", n / 1048576.0);
  return text;
}

std::filesystem::path ClearCacheViewController::webCacheFolder() { return platform::Paths::cachesFolder() / "URLCache"; }

void ClearCacheViewController::emptyWebCache() {
  // The answers kept in memory for the whole process, then those the web
  // pages keep on disk.
  platform::URLCache::sharedURLCache().removeAllCachedResponses();
  std::error_code ec;
  // With an error code passed, a missing folder gives an empty iteration instead of an exception.
  // Only the entries are removed; the folder itself stays.
  for (const auto& entry : std::filesystem::directory_iterator(webCacheFolder(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

double ClearCacheViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  return ip.row == 0 || ip.row == 3 ? 10 : 44;
}

platform::ui::TableViewCellPtr ClearCacheViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<ClearCacheTableViewCell>(table.dequeueReusableCellWithIdentifier("CellId"));
  if (!cell) cell = ClearCacheTableViewCell::loadFromXib();
  // The arrays below have exactly five entries, so a row outside them gets a bare cell before any
  // indexing.
  if (ip.row < 0 || ip.row > 4) return cell;
  const size_t row = static_cast<size_t>(ip.row);
  cell->titleLabel->text = row < titleArray.size() ? titleArray[row] : "";
  cell->setCellPositionType(kClearCachePositions[row]);
  // A reused cell may still hold the button of another row, whose action carries that row's tag.
  // It is removed before the spacer branch returns, so a spacer cannot keep one either.
  if (cell->clearButton) cell->clearButton->removeFromSuperview();
  cell->clearButton = nullptr;
  if (kClearButtonTags[row] == 0) {
    office::makeSpacer(*cell);
    cell->titleLabel->hidden = true;
    cell->cacheLabel->hidden = true;
    return cell;
  }
  // A reused spacer is a row again: its look and selection come back.
  cell->titleLabel->hidden = false;
  cell->contentView().backgroundColor = platform::ui::Color::white();
  cell->backgroundColor = platform::ui::Color::white();
  cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
  // The web cache row shows no size. Hiding is set both ways because the cell may come from a
  // spacer, which hid the label.
  cell->cacheLabel->hidden = row == 4;
  // The row number is also the argument that selects the IM buffer, 1 for the picture row and 2
  // for the file row, so these rows cannot move without changing this call.
  if (row == 1 || row == 2) cell->cacheLabel->text = sizeText(shell::ImEntry::current().getIMBufferSize(static_cast<int>(row)));
  auto button = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom,
                                                       Rect(platform::ui::Screen::width() - 80, 7, 67, 29));
  button->setBackgroundImage(platform::ui::Image::pictureNamed("clearCache_normal"));
  button->setBackgroundImage(platform::ui::Image::pictureNamed("clearCache_click"), platform::ui::kStateHighlighted);
  // A language that is unset compares unequal to "en", so it gets the Chinese texts.
  const bool english = YCLanguageTools::shareInstance().defineUserLanguage() == std::optional<std::string>("en");
  button->setTitle(english ? "Clear" : "清 空");
  button->setTitle(english ? "Clear" : "清 空", platform::ui::kStateHighlighted);
  button->setTitleColor(platform::ui::Color::rgb255(65, 65, 65));
  button->setTitleColor(platform::ui::Color::white(), platform::ui::kStateHighlighted);
  button->tag = kClearButtonTags[row];
  // The visible title is the same on each button, so the spoken label adds the row's title to tell
  // them apart.
  button->accessibilityLabel = cell->titleLabel->text + (english ? " Clear" : "清空");
  // The tag is copied so that the action need not capture the button, which would then own itself
  // through its own closure.
  const int tag = button->tag;
  button->addTarget([this, tag](platform::ui::Control&) { askToClear(tag); }, platform::ui::kTouchUpInside);
  cell->contentView().addSubview(button);
  cell->clearButton = button;
  return cell;
}

void ClearCacheViewController::askToClear(int tag) {
  auto alert = platform::ui::AlertView::make("提示", "是否确认清理缓存", this, "取消", {"确认"});
  // Nothing is deleted yet. The tag is carried on the alert, as the answer arrives in a separate
  // callback that has only the alert and the button index to go by.
  alert->tag = tag;
  alert->show();
}

void ClearCacheViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  if (index == 0) return;  // cancelled: nothing is deleted
  // The page stays alive until the IM has deleted and answered.
  auto self = std::static_pointer_cast<ClearCacheViewController>(shared_from_this());
  switch (alert.tag) {
    case kPicturesTag:
      // The first flag selects pictures and the second files; the other cases pass the pair to
      // suit.
      shell::ImEntry::current().cleanIMBufferCompletionHandler(true, false, [self] { self->cleared(true); });
      break;
    case kFilesTag:
      shell::ImEntry::current().cleanIMBufferCompletionHandler(false, true, [self] { self->cleared(true); });
      break;
    case kWebCacheTag:
      emptyWebCache();
      cleared(false);
      break;
    case kAllTag:
      // The web cache is emptied first, and the success message waits for the IM's completion, so
      // it appears once for both.
      emptyWebCache();
      shell::ImEntry::current().cleanIMBufferCompletionHandler(true, true, [self] { self->cleared(true); });
      break;
    default:
      break;
  }
}

void ClearCacheViewController::cleared(bool resetAlert) {
  shell::Hud::showWarningWithText("清除成功");
  // Only the paths that went through the IM reset this setting; clearing the web cache alone
  // leaves it as it was. The value is stored as the text "NO", not as a boolean.
  if (resetAlert) OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey("NO", "cacheAlert");
  // The sizes are read again: the IM measured what is left.
  if (tableView) tableView->reloadData();
}
