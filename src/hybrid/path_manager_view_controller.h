// The folder browser: a file tree over one root folder. The user walks down
// into folders and back up ("..."), creates folders, and picks a file by
// tapping it or the folder shown with the confirm button; the choice
// ({"name", "path", "isDir"}) goes to onSelect after the page has closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/table_view.h"
#include "shell/qz_view_controller.h"

namespace platform::ui {
class Button;
class Label;
class TextField;
class View;
}  // namespace platform::ui

class PathManagerViewController : public QZViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
 public:
  explicit PathManagerViewController(std::string root);
  ~PathManagerViewController() override;

  std::function<void(const nlohmann::json& entry)> onSelect;

  void viewDidLoad() override;
  // Shows a folder; nothing means the root.
  void loadPathWithPath(const std::optional<std::string>& path);
  void createDirectory();
  void onClickSure();
  void backAction();

  nlohmann::json pathList = nlohmann::json::array();
  std::string nowPath;
  std::shared_ptr<platform::ui::Label> nowPathLabel;
  std::shared_ptr<platform::ui::View> directoryNameView;
  std::shared_ptr<platform::ui::TextField> nameField;
  std::shared_ptr<platform::ui::Button> createBtn;
  // The list: one plain row per entry, folders with a disclosure indicator.
  std::shared_ptr<platform::ui::TableView> pathTable;

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;

 private:
  void choose(const nlohmann::json& entry);
  std::string root_;
};
