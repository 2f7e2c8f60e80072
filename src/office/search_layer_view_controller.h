// The search layer of an office page: while the user types into the page's
// search bar, a veil dims the page; once the server answered, a table of
// what it found shows over the veil. A touch that ends on the veil, outside
// the results, runs touchViewEndEventBlock; the page hides and shows the
// layer with setSearchControllerHidden.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "shell/hud.h"
#include "shell/qz_list_view_controller.h"

class SearchLayerViewController : public QZListViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
 public:
  SearchLayerViewController() : QZListViewController("", std::nullopt) {}
  ~SearchLayerViewController() override;

  bool needAddLog() const override { return false; }
  platform::ui::View* baseView() override { return tableView ? tableView.get() : view().get(); }
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  // Hidden, or shown as the veil with the results hidden until an answer.
  void setSearchControllerHidden(bool hidden);

  std::function<void()> touchViewEndEventBlock;
  std::shared_ptr<platform::ui::TableView> tableView;

 protected:
  // From viewDidLoad: the veil over the whole view (named for the console),
  // then the results table across the screen, `height` points high and
  // hidden, served by this screen. Answers the veil.
  std::shared_ptr<platform::ui::Button> addVeilAndResultsTable(const std::string& veilName, double height);
};

// A search layer that asks the server for a keyword: the veil named "dim
// layer", a progress overlay while the request runs, the results shown on
// the answer or the failure, and on a phone the results ending where the
// keyboard begins.
class KeywordSearchLayerViewController : public SearchLayerViewController {
 public:
  ~KeywordSearchLayerViewController() override;

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  // The keyboard's will-show and will-hide.
  void keyboardMoved(const nlohmann::json& info);

  std::string keyWord;
  // The dim layer itself: a touch that ends on it runs the block.
  std::shared_ptr<platform::ui::Button> dimButton;
  std::shared_ptr<shell::ProgressOverlay> progressHUD;

 protected:
  // From viewDidLoad, once the provider is set: the veil, the results
  // table, the progress overlay and the keyboard observers.
  void addLayerViews();
  // The request has been sent: the overlay shows 100 points above the
  // centre, clear of the keyboard.
  void showSearching();
  // The answer (or the failure) is in: white page, overlay gone, results shown.
  void showResults();
};
