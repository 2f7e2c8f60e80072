// A one-line row that shows the name of a file attached to a task's history
// entry.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

class FileCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "fileCellId";
  static constexpr double kRowPoints = 30;
  FileCell();
  static std::shared_ptr<FileCell> loadFromXib() { return std::make_shared<FileCell>(); }

  // Shows the name and lays the row out again.
  void setFilename(const std::string& name);
  const std::string& filename() const { return filename_; }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> fileNameLabel;

 private:
  std::string filename_;
};
