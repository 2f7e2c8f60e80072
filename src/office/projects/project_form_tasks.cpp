// The new project form's tasks: added from the task form, removed from
// their rows, and their attachments uploaded before the project is sent.
#include "office/projects/new_project_view_controller.h"

#include "NetWorks/transfer/task_file_upload.h"
#include "Utils/qz_utils.h"
#include "office/projects/project_form_internal.h"
#include "office/tasks/new_task_view_controller.h"
#include "platform/console_log.h"
#include "platform/json_text.h"
#include "shell/sdk_navigation_controller.h"

void NewProjectViewController::addTask() {
  auto nav = navigator();
  if (!nav) return;
  auto page = nav->viewControllerForURLWithQuery("vivuruza://NewTaskViewController?TaskShowType=1",
                                                 nlohmann::json{{"Delegate", shell::pageReference(shared_from_this())}});
  auto form = std::dynamic_pointer_cast<NewTaskViewController>(page);
  if (!form) return;
  presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(form), true);
}

bool NewProjectViewController::addNewTaskSucceedTaskInfo(NewTaskViewController&, const std::string& taskInfo) {
  nlohmann::json task = platform::parseJsonText(taskInfo);
  if (!task.is_object()) return false;
  allTaskArray.push_back(std::move(task));
  if (tableView) tableView->reloadData();
  return true;
}

void NewProjectViewController::deleteTask(size_t index) {
  if (index >= allTaskArray.size()) return;
  allTaskArray.erase(allTaskArray.begin() + static_cast<std::ptrdiff_t>(index));
  if (!tableView || sections_.empty()) return;
  // The task's row (after the section's first row) leaves to the right;
  // the other rows keep their cells.
  const int section = static_cast<int>(sections_.size()) - 1;
  tableView->deleteRowsAtIndexPaths({{section, static_cast<int>(index) + 1}}, platform::ui::TableViewRowAnimation::Right);
}

void NewProjectViewController::upLoadFile() {
  if (pendingUploads_ > 0) return;
  const std::string refusal = office::draftRefusal(draft());
  if (!refusal.empty()) {
    showAlert(refusal);
    return;
  }
  uploadFailed_ = false;
  std::weak_ptr<ViewController> weak = weak_from_this();
  std::vector<size_t> queued;
  for (size_t i = 0; i < allTaskArray.size(); ++i) {
    nlohmann::json& task = allTaskArray[i];
    if (office::projectTaskNeedsUpload(task)) {
      queued.push_back(i);
    } else if (!task.contains("filepath") || task["filepath"].is_null() ||
               (task["filepath"].is_string() && task["filepath"].get<std::string>().empty())) {
      task["filepath"] = "";
      task["filename"] = "";
    }
  }
  progressHUD->show();
  if (queued.empty()) {
    sendProject();
    return;
  }
  pendingUploads_ = queued.size();
  uploadLost_ = false;
  networkQueue.clear();
  for (size_t i : queued) {
    const nlohmann::json& task = allTaskArray[i];
    const std::string path = QZUtils::stringFromObject(QZUtils::member(task, "filepath")).value_or("");
    const std::string name = QZUtils::stringFromObject(QZUtils::member(task, "filename")).value_or("");
    networkQueue.push_back(TaskAccessoryUpload::uploadFileNameUserInfo(
        path, name, QZUtils::getLoginName(),
        [weak, i, path](const std::optional<nlohmann::json>& answer, const std::optional<networks::UploadError>& error) {
          auto s = std::static_pointer_cast<NewProjectViewController>(weak.lock());
          if (!s) return;
          const bool accepted = answer && QZUtils::stringFromObject(QZUtils::member(*answer, "status")) == "0";
          const std::string url =
              accepted ? QZUtils::stringFromObject(QZUtils::member(*answer, "download_url")).value_or("") : "";
          // The task still names the archive it was given, for this task and
          // this upload only (the list may have changed meanwhile).
          const bool same = i < s->allTaskArray.size() &&
                            QZUtils::stringFromObject(QZUtils::member(s->allTaskArray[i], "filepath")) == path;
          if (!url.empty() && same) {
            s->allTaskArray[i]["filepath"] = url;
          } else {
            // A refusal, an unreadable answer or a lost request: the task
            // keeps its archive, so that sending again uploads it again, and
            // the project waits for it.
            s->uploadFailed_ = true;
            const nlohmann::json* msg = answer ? QZUtils::member(*answer, "msg") : nullptr;
            const std::string reason = msg ? QZUtils::stringFromObject(msg).value_or("") : "";
            if (error || (accepted && !url.empty())) {
              s->uploadLost_ = true;  // lost on the way, or the task changed meanwhile
            } else if (!accepted && !reason.empty()) {
              s->showAlert(reason);  // the portal's reason, as it gave it
            } else {
              s->showAlert("返回json不合法");
            }
            platform::Console::log("project form: a task attachment was not uploaded" +
                                   std::string(error ? " (transport)" : answer ? " (refused)" : " (unreadable answer)"));
          }
          if (--s->pendingUploads_ > 0) return;
          s->networkQueue.clear();
          if (s->uploadFailed_) {
            s->progressHUD->hide();
            // A refusal or an unreadable answer has said so already.
            if (s->uploadLost_) s->showAlert("创建项目失败！");
            return;
          }
          s->sendProject();
        }));
  }
}
