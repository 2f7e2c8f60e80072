/*
 * Lays a dimmed, tappable veil under a results table that stays hidden until there is an answer.
 * The keyword variant adds a progress overlay and shortens the table while the keyboard covers
 * part of the screen. A search runs from showSearching to showResults, which success and failure
 * both reach; showing the layer again restores the dim background and hides the old results.
 */
#include "office/search_layer_view_controller.h"

#include <algorithm>

#include "platform/notification_center.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"

// The table holds plain pointers to this page, so they are cleared in case the table outlives it.
SearchLayerViewController::~SearchLayerViewController() {
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

// The veil is added before the table, so visible results lie above it and take the taps in their
// area. A tap on the veil runs touchViewEndEventBlock if one is set.
std::shared_ptr<platform::ui::Button> SearchLayerViewController::addVeilAndResultsTable(const std::string& veilName,
                                                                                        double height) {
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto veil = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
  veil->setFrame(view()->bounds());
  veil->accessibilityLabel = veilName;
  veil->addTarget(
      [weak](platform::ui::Control&) {
        auto self = std::dynamic_pointer_cast<SearchLayerViewController>(weak.lock());
        if (self && self->touchViewEndEventBlock) self->touchViewEndEventBlock();
      },
      platform::ui::kTouchUpInside);
  view()->addSubview(veil);
  tableView = std::make_shared<platform::ui::TableView>(
      platform::ui::Rect(0, 0, platform::ui::Screen::bounds().width(), height), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->hidden = true;
  view()->addSubview(tableView);
  return veil;
}

// Showing the layer undoes the white background and visible table that showResults left behind;
// hiding it changes nothing else.
void SearchLayerViewController::setSearchControllerHidden(bool hidden) {
  view()->hidden = hidden;
  if (hidden) return;
  view()->backgroundColor = platform::ui::Color::black(0.5);
  if (tableView) tableView->hidden = true;
}

// Observers are registered under this pointer and must be removed before it becomes invalid.
KeywordSearchLayerViewController::~KeywordSearchLayerViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Tablets keep the full table height, and a malformed keyboard frame leaves the table as it is.
void KeywordSearchLayerViewController::keyboardMoved(const nlohmann::json& info) {
  if (!tableView || platform::ui::Device::current().isTablet()) return;
  auto it = info.find(platform::ui::kKeyboardFrameEndUserInfoKey);
  if (it == info.end() || !it->is_array() || it->size() != 4) return;
  for (const auto& v : *it) {
    if (!v.is_number()) return;
  }
  // The part of the keyboard's end frame that lies on the screen: a hidden
  // keyboard's frame keeps its height below the screen, and the results
  // then reach the bottom again instead of stopping where it was.
  const double screenHeight = platform::ui::Screen::bounds().height();
  const double top = (*it)[1].get<double>();
  const double height = (*it)[3].get<double>();
  // On an 800-point screen a keyboard at 500 with height 300 covers 300, leaving a table of 436.
  // Hidden at 800 it covers 0, and the table returns to 736.
  const double covered = std::clamp(screenHeight - top, 0.0, height);
  platform::ui::Rect f = tableView->frame();
  f.size.height = std::max(0.0, screenHeight - 64 - covered);
  tableView->setFrame(f);
}

// Must run before showSearching or showResults, which use the overlay and the table without a null
// test.
void KeywordSearchLayerViewController::addLayerViews() {
  dimButton = addVeilAndResultsTable("dim layer", platform::ui::Screen::bounds().height() - 64);
  tableView->separatorColor = platform::ui::Color::rgb255(206, 214, 213);
  progressHUD = std::make_shared<shell::ProgressOverlay>(*view(), "正在获取");
  // The results stay above the keyboard while it shows.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {platform::ui::kKeyboardWillShowNotification, platform::ui::kKeyboardWillHideNotification}) {
    center.addObserver(this, name, [weak](const platform::Notification& n) {
      if (auto self = std::static_pointer_cast<KeywordSearchLayerViewController>(weak.lock())) {
        self->keyboardMoved(n.userInfo);
      }
    });
  }
}

void KeywordSearchLayerViewController::showSearching() {
  progressHUD->setYOffset(-100);
  progressHUD->show();
}

void KeywordSearchLayerViewController::showResults() {
  view()->backgroundColor = platform::ui::Color::white();
  progressHUD->hide();
  tableView->reloadData();
  tableView->hidden = false;
}

void KeywordSearchLayerViewController::querySuccessed(DataProvider* p) {
  QZListViewController::querySuccessed(p);
  showResults();
}

// A failed search also ends the overlay and shows the table, or the layer would seem to go on
// searching.
void KeywordSearchLayerViewController::netRequestFailed(DataProvider* p) {
  QZListViewController::netRequestFailed(p);
  showResults();
}
