// The details page's feedback panel: the report text, the finish switch
// (only when the server allows finishing), the attached documents and the
// report sent as one multipart form, several attachments packed into one
// zip archive; and the download of a history entry's attachment.
#include <algorithm>
#include <filesystem>

#include "NetWorks/transfer/task_file_upload.h"
#include "Utils/qz_utils.h"
#include "Utils/safe_file_name.h"
#include "Utils/string_helpers.h"
#include "office/tasks/attachment_archive.h"
#include "office/tasks/attachment_download.h"
#include "office/tasks/detail_task_view_controller.h"
#include "office/tasks/document_picker.h"
#include "office/tasks/file_fetch.h"
#include "office/tasks/task_download_progress_view.h"
#include "office/zip_package.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "shell/portal_config.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// A missing value reads as "", so documents without a documentID compare as equal in the add and
// delete steps below.
std::string field(const nlohmann::json& record, const char* key) {
  return QZUtils::stringFromObject(QZUtils::member(record, key)).value_or("");
}

}  // namespace

// Builds the panel once for the page, placed at the view's full height and so just below its
// visible area; clickButtonFankui fills it and hands it to openPanelView. The parts are stacked by
// fixed offsets: text to 126, switch row from 130 to 164, document list from 164 to 304, which is
// the panel's height. Changing one height means moving the parts below it and the total.
void DetailTaskViewController::buildFeedbackPanel(double w) {
  // The send button sits at the top, where it stays above the keyboard
  // while the report is typed.
  viewTijiao = std::make_shared<platform::ui::View>(Rect(0, view()->bounds().size.height, w, 304));
  viewTijiao->backgroundColor = Color::white();
  feedbackTextView = std::make_shared<platform::ui::TextView>(Rect(10, 46, w - 20, 80));
  feedbackTextView->delegate = this;
  feedbackTextView->accessibilityLabel = "反馈内容";
  feedbackTextView->borderColor = Color::rgb255(206, 214, 213);
  feedbackTextView->borderWidth = 1;
  feedbackTextView->cornerRadius = 4;
  viewTijiao->addSubview(feedbackTextView);
  switchRow = std::make_shared<platform::ui::View>(Rect(10, 130, w - 20, 34));
  auto switchLabel = std::make_shared<platform::ui::Label>(Rect(0, 0, 200, 34));
  switchLabel->text = "填报完成";
  switchLabel->textColor = Color::rgb255(0x54, 0x5c, 0x69);
  switchRow->addSubview(switchLabel);
  // Right-aligned in the row: for w = 320 the row is 300 wide and the switch runs from 249 to 300.
  finishSwitch = std::make_shared<platform::ui::Switch>(Rect(w - 20 - 51, 2, 51, 31));
  finishSwitch->accessibilityLabel = "填报完成";
  switchRow->addSubview(finishSwitch);
  // Hidden until finishing is allowed; feedback() ignores the switch while the row is hidden.
  switchRow->hidden = true;
  viewTijiao->addSubview(switchRow);
  documentTableView = std::make_shared<DocumentTableView>(Rect(0, 164, w, 140));
  documentTableView->documentDelegate = this;
  documentTableView->separatorColor = Color::rgb255(206, 214, 213);
  viewTijiao->addSubview(documentTableView);
  buttonTijiao = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(w - 90, 8, 80, 30));
  buttonTijiao->setTitle("提交");
  buttonTijiao->setTitleColor(Color::white());
  buttonTijiao->backgroundColor = Color::rgb255(33, 83, 140);
  buttonTijiao->accessibilityLabel = "提交";
  buttonTijiao->addTarget([this](platform::ui::Control&) { feedback(); }, platform::ui::kTouchUpInside, this);
  viewTijiao->addSubview(buttonTijiao);
}

// Hands the whole of files to the list after a change. Before the panel exists there is nothing to
// update, and clickButtonFankui calls this again when it opens the panel.
void DetailTaskViewController::refreshAttachmentList() {
  if (!documentTableView) return;
  documentTableView->setData(files);
  documentTableView->reloadData();
}

// The picker answers later, when the page may already be closed, so its callback holds the page
// weakly and drops the choice if the page is gone.
void DetailTaskViewController::selectDocumentAction() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  office::presentDocumentPicker(*this, [weak](const nlohmann::json& doc) {
    if (auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock())) self->addDocuments({doc});
  });
}

void DetailTaskViewController::addDocument(DocumentTableView&) {
  if (auto* w = platform::ui::Application::shared().keyWindow()) w->endEditing();
  selectDocumentAction();
}

void DetailTaskViewController::deleteDocumentItem(DocumentTableView&, const nlohmann::json& item) {
  // The id is taken as a copy first, because the erase shifts the elements of files while
  // comparing.
  const std::string id = field(item, "documentID");
  files.erase(std::remove_if(files.begin(), files.end(), [&](const nlohmann::json& f) { return field(f, "documentID") == id; }),
              files.end());
  refreshAttachmentList();
}

// Opens the panel with the text kept in context. The button starts disabled when that text is
// empty, so an untouched empty report cannot be submitted.
void DetailTaskViewController::clickButtonFankui() {
  feedbackTextView->setText(context);
  buttonTijiao->setEnabled(!context.empty());
  refreshAttachmentList();
  openPanelView(*viewTijiao);
}

// Adds documents by id and skips known ones. As files grows inside the loop, repeats within one
// batch are caught too: with 1 and 2 attached, adding 2, 3, 3 leaves 1, 2, 3.
void DetailTaskViewController::addDocuments(const std::vector<nlohmann::json>& documents) {
  for (const auto& d : documents) {
    const std::string id = field(d, "documentID");
    bool known = false;
    for (const auto& f : files) known = known || field(f, "documentID") == id;
    if (!known) files.push_back({{"title", field(d, "title")}, {"documentID", id}, {"downloadURL", field(d, "downloadURL")}});
  }
  refreshAttachmentList();
}

// Takes copies of the text, switch, files and task id before anything asynchronous starts, so
// later edits on the page do not alter the report being sent. Without attachments send runs at
// once; otherwise it runs when packing has produced the archive.
void DetailTaskViewController::feedback() {
  const std::string text = feedbackTextView->text();
  const bool finished = finishSwitch->isOn() && !switchRow->hidden;
  const std::vector<nlohmann::json> attached = files;
  const std::string uid = taskId();
  const std::string itemname = field(taskEntity, "itemname");
  showLoadMessageText("提交中...");
  hideInputView();
  std::weak_ptr<ViewController> weak = weak_from_this();

  // The archive, when the report has attachments, is named after the task
  // and the report.
  const std::string archiveName = utils::safeFileName(itemname + "_" + text + ".zip");
  // Finishing or not, with or without an archive, gives four server paths; a finishing report with
  // files goes to taskForFillOverAddFile. The text's form key differs as well: taskcontent when
  // finishing, otherwise ontimecontent together with two fixed flags.
  auto send = [weak, text, finished, uid, archiveName](std::optional<std::filesystem::path> archive) {
    auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
    if (!self) return;
    nlohmann::json form = nlohmann::json::object();
    std::string path = finished ? "/m/taskForFillOver.do" : "/m/taskForOnTime.do";
    if (archive) {
      path = finished ? "/m/taskForFillOverAddFile.do" : "/m/taskForOnTimeAddFile.do";
      form["filename"] = {{"filepath", archive->string()}, {"filename", archiveName}};
    }
    form["userid"] = QZUtils::getLoginNameWithPlaceholderString("");
    form["itemid"] = uid;
    if (finished) {
      form["taskcontent"] = text;
    } else {
      form["isrtx"] = "OK";
      form["isinfo"] = "OK";
      form["ontimecontent"] = text;
    }
    // The error alone decides the outcome; the response body is not read. The page is looked up
    // again because it may close during the upload.
    REZADataServerForUpFile::requestWithURLParamsBlock(
        path, form, [weak](const std::optional<nlohmann::json>&, const std::optional<networks::UploadError>& error) {
          auto page = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
          if (!page) return;
          if (error) {
            page->showMessage("反馈提交失败");
            return;
          }
          page->detailProvider->refresh();
          page->showLoadMessageText("操作完成");
          // Changes the message after a second, but only if an overlay text is still showing, so
          // an overlay already taken down is not brought back.
          platform::RunLoop::main().performAfterDelay(std::chrono::seconds(1), page.get(), [weak] {
            auto again = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
            if (again && !again->overlayText().empty()) again->showLoadMessageText("刷新中...");
          });
          // Runs straight after the delayed step is scheduled, not after the second has passed.
          page->actionType = kNone;
        });
  };

  if (attached.empty()) {
    send(std::nullopt);
    return;
  }
  office::packAttachments(attached, archiveName, itemname,
                          [weak, send](std::optional<std::filesystem::path> archive, const std::string& failure) {
                            auto self = std::static_pointer_cast<DetailTaskViewController>(weak.lock());
                            if (!self) return;
                            // When packing fails the report is not sent without its files; the
                            // user sees the reason instead.
                            if (!archive) {
                              self->showMessage(failure);
                              return;
                            }
                            send(std::move(archive));
                          });
}

// Opens a zip attachment and ignores other paths. A local copy under the attachment's name is
// opened directly; otherwise the file is downloaded to that place first and then opened.
void DetailTaskViewController::openAttachment(const TaskProcessFile& file) {
  const std::string& p = file.path;
  if (!office::endsWithZip(p)) return;
  const auto local = office::attachmentPath(file.name);
  // Holds the page by a bare this, which is why the download callback checks the weak pointer
  // before calling it.
  auto openDocument = [this, file] {
    if (auto nav = navigator()) {
      // The name is encoded because an & in it would otherwise end the documentId value.
      nav->openURLWithQuery("vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=" +
                                utils::percentEncodeUnreserved(utils::safeFileName(file.name)),
                            std::nullopt);
    }
  };
  // With an error code the check does not throw; a failed check counts as "not there" and leads to
  // the download.
  std::error_code ec;
  if (std::filesystem::exists(local, ec)) {
    openDocument();
    return;
  }
  std::string url = p;
  const std::string prefix = REZAConfigManager::hasPreUrl();
  // Removes the configured prefix only at the very start of the path: with prefix "P", "P/a.zip"
  // becomes "/a.zip", while "/P/a.zip" stays unchanged.
  if (!prefix.empty() && url.rfind(prefix, 0) == 0) url = url.substr(prefix.size());
  std::weak_ptr<ViewController> weak = weak_from_this();
  office::downloadAttachmentWithProgress(url, local, [weak, openDocument] {
    if (weak.lock()) openDocument();
  });
}
