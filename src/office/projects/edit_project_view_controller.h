// The edit project form, the new form's twin: it shows the project's risk,
// time progress and task counts on top, opens read-only with a "编辑" /
// "保存" switch, and sends the record with the project's "ID", so the server
// saves it in place; it says the project was saved only once the server has
// said so.
#pragma once

#include <memory>
#include <string>

#include "NetWorks/providers/project_providers.h"
#include "office/projects/new_project_view_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"

class EditProjectViewController : public NewProjectViewController {
 public:
  EditProjectViewController(const std::string& url, const shell::Query& query) : NewProjectViewController(url, query) {}
  ~EditProjectViewController() override;

  void viewDidLoad() override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void editAction();

  bool isEdit = false;
  platform::ui::BarButtonItemPtr editBtn;
  std::shared_ptr<platform::ui::Button> modeButton;
  std::shared_ptr<EditProjectDataProvider> detailsProvider;
  std::shared_ptr<platform::ui::Label> riskLevelLable, timeProgressLable, taskCountsLabel;
  std::shared_ptr<platform::ui::ProgressView> timeProgressView;

  // The text shown when a save made a project of its own instead of
  // saving this one in place.
  // What a tap that would change or save the project says while its
  // details are not in.
  static constexpr const char* kDetailsLoadingText = "项目详情正在读取，请稍候";
  static constexpr const char* kDetailsFailedText = "项目详情读取失败，不能编辑或保存";
  static constexpr const char* kSavedAsNewText = "服务器没有按原项目保存，而是另建了一个项目；此后本次运行不再发送项目的修改";

 private:
  void fillFromDetails(const networks::ManagedObject& d);
  void detailsNotRead(const std::string& why);
  // The project's details: nothing can be changed or saved until they are
  // in, so that a save never sends the new form's defaults for them.
  enum class Details { Loading, Read, Failed };
  Details details_ = Details::Loading;
  // The insert's answer to a save: in place when it names this project (or
  // none), as a new project when it names another.
  void projectSaved();
  void saveChecked(bool inPlace);

 protected:
  bool isEditForm() const override { return true; }
  std::string projectId() const override;
  std::string sendRefusal() const override;
  std::string notLoadedText() const override;
  bool editable() const override { return isEdit; }
  std::string successText() const override { return "项目已保存！"; }
  void buildSections() override;
  bool takesTasks() const override { return false; }
  void fillStatusRow(Row row, platform::ui::TableViewCell& cell) override;
  void releaseProviders() override;
};
