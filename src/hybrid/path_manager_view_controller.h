// The folder browser: a file tree over one root folder. The user walks down
// into folders and back up ("..."), creates folders, and picks a file by
// tapping it or the folder shown with the confirm button; the choice
// ({"name", "path", "isDir"}) goes to onSelect after the page has closed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/qz_view_controller.h"

namespace platform::ui {
class Button;
class Label;
class TextField;
class View;
}  // namespace platform::ui

class PathManagerViewController : public QZViewController {
 public:
  explicit PathManagerViewController(std::string root);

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

 private:
  void choose(const nlohmann::json& entry);
  void showRows();
  std::string root_;
  std::shared_ptr<platform::ui::View> rows_;
};
