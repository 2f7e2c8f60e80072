// The search layer of an office page: while the user types into the page's
// search bar, a veil dims the page; once the server answered, a table of
// what it found shows over the veil. A touch that ends on the veil, outside
// the results, runs touchViewEndEventBlock; the page hides and shows the
// layer with setSearchControllerHidden.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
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
