// The process history of a task, drawn like a conversation: the signed-in
// user's own entries on one side under "我", other people's on the other
// under their names, each with its text, time, a picture naming the kind of
// action and the files attached. Tapping a file hands it to the table's
// file handler (the details page downloads and opens it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

struct TaskProcessFile {
  std::string path;
  std::string name;
};

class TaskProcessCell : public platform::ui::TableViewCell,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kReuseIdentifier = "cellId";
  TaskProcessCell();
  ~TaskProcessCell() override;
  static std::shared_ptr<TaskProcessCell> loadFromXib() { return std::make_shared<TaskProcessCell>(); }

  void setData(const nlohmann::json& record);
  const nlohmann::json& data() const { return data_; }
  static double cellContentHeightFromData(const nlohmann::json& record);
  static double cellContentHeightFromText(const std::string& text, double fontSize);
  static double cellContentHeightFromFiles(const std::vector<std::string>& list) { return 35.0 * list.size(); }
  // The label picture of a kind ("" when none); own entries use "_self".
  static std::string labImageNameWithType(int kind, bool isSelf);
  void setLabImageViewWithType(int kind, bool isSelf);
  // The record's attachments: paths and names by position, blanks dropped
  // from the names; empty unless both texts are non-empty.
  static std::vector<TaskProcessFile> filesOf(const nlohmann::json& record);
  bool isSelf() const { return isSelf_; }

  void layoutSubviews() override;

  // The attachment list: one file-name row per attached file.
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 30; }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }

  std::vector<TaskProcessFile> files;
  std::shared_ptr<platform::ui::ImageView> headProtraitView;
  std::shared_ptr<platform::ui::View> bubbleBackView;
  std::shared_ptr<platform::ui::Label> contentLabel;
  std::shared_ptr<platform::ui::ImageView> taskStateView;
  std::shared_ptr<platform::ui::Label> timeLabel;
  std::shared_ptr<platform::ui::Label> nameLabel;
  // The line above the attachments and their list.
  std::shared_ptr<platform::ui::View> lineView;
  std::shared_ptr<platform::ui::TableView> fileTableView;
  // A tap on an attached file.
  std::function<void(const TaskProcessFile&)> onFile;

 private:
  nlohmann::json data_ = nlohmann::json::object();
  bool isSelf_ = false;
};

class TaskProcessTableView : public platform::ui::TableView,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
 public:
  explicit TaskProcessTableView(platform::ui::Rect frame);
  ~TaskProcessTableView() override;
  const nlohmann::json& data() const { return data_; }
  void setData(nlohmann::json records);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  std::function<void(const TaskProcessFile&)> onFile;

 private:
  nlohmann::json data_ = nlohmann::json::array();
};
