// One look for every IM screen on both system generations: bar colours
// (colour images before 7.0, tints from 7.0), bar buttons with the edge
// spacing each generation needs, grouped cell backgrounds, switches in
// cells, search bar details and the chat opener of the employee card.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

// Screens of the member picker inherit this mark (their back button looks
// different).
class MemberPickerScreen {
 public:
  virtual ~MemberPickerScreen() = default;
};

// A screen with a search display controller exposes its search bar so the
// search bar helpers can reach it.
class SearchDisplayScreen {
 public:
  virtual ~SearchDisplayScreen() = default;
  virtual platform::ui::SearchBar* searchBar() = 0;
  virtual platform::ui::TableView* searchResultsTableView() { return nullptr; }
};

// A search bar alone, as the search bar helpers take it.
class SearchBarScreen : public SearchDisplayScreen {
 public:
  explicit SearchBarScreen(platform::ui::SearchBar* bar) : bar_(bar) {}
  platform::ui::SearchBar* searchBar() override { return bar_; }

 private:
  platform::ui::SearchBar* bar_;
};

class UIAdapterUtil {
 public:
  using Action = std::function<void()>;
  static bool isBefore7();

  static platform::ui::Color getDarkNavigationBarColor();
  static platform::ui::Color getSearchBarColor();
  static platform::ui::Color navigationBarColor();
  static platform::ui::Color screenBackgroundColor();

  static void customToolBar(platform::ui::Toolbar& bar);
  static void customLightNavigationBar(platform::ui::NavigationBar& bar);
  static void customNavigationBar();
  static void customSearchBar();
  static void customTabBar();

  static void openConversationAndEmp(platform::ui::ViewController& screen, int empId, const std::string& empName);
  static platform::ui::ViewController* getContactViewController(platform::ui::ViewController& screen);
  static void processController(platform::ui::ViewController& screen);
  static void removeBackground(platform::ui::TableViewCell& cell);
  static void customCellBackgroundAndCellAndIndexPath(platform::ui::TableView& table, platform::ui::TableViewCell& cell,
                                                      platform::ui::IndexPath ip);
  static void positionSwitchOfCell(platform::ui::Switch& sw, platform::ui::TableViewCell& cell);

  static std::shared_ptr<platform::ui::Button> setLeftButtonItemWithTitleAndTargetAndSelector(
      const std::string& title, platform::ui::ViewController& target, Action action);
  static std::shared_ptr<platform::ui::Button> setRightButtonItemWithTitleAndTargetAndSelector(
      const std::string& title, platform::ui::ViewController& target, Action action);
  static std::shared_ptr<platform::ui::Button> setRightButtonItemWithImageAndTargetAndSelector(
      const platform::ui::ImagePtr& image, platform::ui::ViewController& target, Action action);
  static std::shared_ptr<platform::ui::Button> setNewButtonAndBackgroundImage(const std::string& title,
                                                                             const platform::ui::ImagePtr& image);

  static void hideTabBar(platform::ui::ViewController&) {}
  static void showTabar(platform::ui::ViewController&) {}
  static void showChatPage(platform::ui::ViewController&) {}
  static void setBackGroundColorOfController(platform::ui::ViewController& screen);
  static void setStatusBar();
  static void setStatusBarColor(platform::ui::NavigationController& nav);
  static void setExtraCellLineHidden(platform::ui::TableView& table);
  static void removeLeftSpaceOfTableViewCellSeperateLine(platform::ui::TableView& table);
  static void alignHeadIconAndCellSeperateLine(platform::ui::TableView& table);
  static void removeBorderOfSearchBar(platform::ui::SearchBar& bar);
  static void customCancelButton(SearchDisplayScreen& screen);
  static platform::ui::TextField* getSearchBarTextField(SearchDisplayScreen& screen);
  static void autoSizeTable(platform::ui::View& view);
};
