// One task: a header with its state and day count, the project, the
// approvers and the responsible persons, the process history, and a bar
// with the actions the server grants this user (feedback, approval,
// archiving, cancelling; transfer and forwarding through the member
// picker), each with its panel, its question and its request. A successful
// action loads the task once more.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/providers/task_action_providers.h"
#include "NetWorks/providers/task_list_providers.h"
#include "office/documents/document_table_view.h"
#include "office/projects/project_rows.h"
#include "office/tasks/select_member_delegate.h"
#include "office/tasks/task_process_cell.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/text_view.h"
#include "shell/hud.h"
#include "shell/qz_list_view_controller.h"

class DetailTaskViewController : public QZListViewController,
                                 public SelectMemberDelegate,
                                 public platform::ui::AlertViewDelegate,
                                 public platform::ui::TextViewDelegate,
                                 public DocumentTableViewDelegate {
 public:
  // The kinds of the action whose answer is awaited.
  enum ActionType : uint32_t { kCancel = 1, kApprove = 2, kForward = 3, kTransfer = 5, kArchive = 6, kNone = 8 };

  DetailTaskViewController(const std::string& url, const shell::Query& query);
  ~DetailTaskViewController() override;

  void viewDidLoad() override;
  // Leaving the page (back, or a page pushed over it) closes an open panel.
  void viewWillDisappear(bool animated) override;
  // The page's frame and the feedback panel's are recorded before the page
  // appears and set back once it has: a picker shown over the page and
  // closed again leaves the layout as it was.
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  std::string emptyTitle() const override { return "暂无任务反馈!"; }
  void customStartRefresh() override;
  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;

  // The cache key of one task's details.
  static std::string detailCacheKey(const std::string& taskId);
  // The permission list of an answer's "ButtonData" (a flag counts when it
  // is 1, as a number or as the text "1").
  static std::vector<std::string> permissionsOf(const nlohmann::json& buttonData);

  void initData();
  void dateParse();
  void restore();
  void reloadView();
  void reloadTaskInfo();
  void initTab();
  void setButtonWithArray(const std::vector<std::string>& titles);
  void clickButtonMore();
  // The task in the read-only task form.
  void pushToDetailPage();

  void clickButtonFankui();
  void clickButtonShenPi();
  void clickButtonGuiDang();
  void clickButtonCheXiao();
  void clickButtonZhuanBan();
  void clickButtonZhuanFa();
  void actionTongguo();
  void actionTuihui();
  void actionMoreAction();
  void actionMoreAppear();
  void hideInputView();
  // Ends all editing in the key window (a tap on an input panel outside its
  // fields and buttons).
  void tapAction();

  void approveTask(bool approve);
  void chanelTask();
  void taskPigeonhole();
  void taskforwardToUser(const std::string& users);
  void taskCopyToList(const std::string& users);

  void selectMenbersGridViewType(const std::vector<nlohmann::json>& members, int gridViewType) override;
  void selectMemberCancelled() override;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
  void textViewDidEndEditing(platform::ui::TextView& tv) override;
  void textViewDidChange(platform::ui::TextView& tv) override;

  // The feedback panel's report (see task_feedback.cpp).
  void feedback();
  void addDocuments(const std::vector<nlohmann::json>& documents);
  // The attachment list: its add row opens the document picker, a row's
  // delete button drops that document.
  void addDocument(DocumentTableView& table) override;
  void deleteDocumentItem(DocumentTableView& table, const nlohmann::json& item) override;
  void selectDocumentAction();

  void showMessage(const std::string& text);
  void showLoadMessageText(const std::string& text);
  void removeOverlays();
  std::string overlayText() const { return overlay_ && overlay_->isShown() ? overlay_->text() : ""; }

  // The panel shown ("" for none): "approve", "feedback" or "note".
  std::string openPanel() const;
  // The buttons of the bar and of the pop-up, by title.
  platform::ui::Button* barButton(const std::string& title) const;

  nlohmann::json taskEntity = nlohmann::json::object();
  nlohmann::json dicTaskData = nlohmann::json::object();
  nlohmann::json arrayListData = nlohmann::json::array();
  nlohmann::json newoverDataDic = nlohmann::json::object();
  std::string shixiangmingcheng, shixiangjibie, suoshuxiangmu, renwuqizhishijian, renwushuoming;
  uint32_t actionType = kNone;
  std::vector<std::string> arrayQuanXian;
  std::string stringActionNow;
  bool isMoreButtonAppear = false;
  std::string context;
  // The documents attached to the feedback: {"title", "documentID", "downloadURL"}.
  std::vector<nlohmann::json> files;

  std::shared_ptr<DetailTaskDataProvider> detailProvider;
  std::shared_ptr<DataProvider> actionProvider;  // the latest action's
  // Every action sent and not answered yet, with its kind: each answer is
  // judged as its own action's, also after a later action was sent.
  struct PendingAction {
    std::shared_ptr<DataProvider> provider;
    uint32_t kind = kNone;
  };
  std::map<const DataProvider*, PendingAction> pendingActions;
  void releaseAnswered(std::map<const DataProvider*, PendingAction>::iterator pending);

  std::shared_ptr<platform::ui::ImageView> imageViewState;
  std::shared_ptr<platform::ui::View> viewOverday;
  std::shared_ptr<platform::ui::Label> labelState;
  std::shared_ptr<platform::ui::Label> labelRemainDays;
  std::shared_ptr<platform::ui::View> viewState;
  std::shared_ptr<platform::ui::Label> labelCurrentState;
  std::shared_ptr<platform::ui::Label> labelGuishu;
  std::shared_ptr<platform::ui::Label> labelShenpi;
  std::shared_ptr<platform::ui::Label> labelZeren;
  std::shared_ptr<TaskProcessTableView> tableview;
  std::shared_ptr<platform::ui::View> viewBack;
  std::shared_ptr<platform::ui::View> viewtab;
  std::shared_ptr<platform::ui::View> viewMore;
  std::shared_ptr<platform::ui::View> maskView;
  // Approval panel.
  std::shared_ptr<platform::ui::View> viewShenpi;
  // The newest submission, drawn as a history row.
  std::shared_ptr<TaskProcessTableView> tableviewTongguo;
  std::shared_ptr<platform::ui::TextView> textView;
  std::shared_ptr<platform::ui::Button> buttonTongguo;
  std::shared_ptr<platform::ui::Button> buttonFanhui;
  // Note panel.
  std::shared_ptr<platform::ui::View> viewMoreAction;
  std::shared_ptr<platform::ui::TextView> moreTextView;
  std::shared_ptr<platform::ui::Button> buttonMoreAction;
  // Feedback panel.
  std::shared_ptr<platform::ui::View> viewTijiao;
  std::shared_ptr<platform::ui::TextView> feedbackTextView;
  std::shared_ptr<platform::ui::View> switchRow;
  std::shared_ptr<platform::ui::Switch> finishSwitch;
  std::shared_ptr<DocumentTableView> documentTableView;
  std::shared_ptr<platform::ui::Button> buttonTijiao;

 private:
  std::optional<platform::ui::Rect> appearingViewFrame_, appearingFeedbackFrame_;
  std::shared_ptr<platform::ui::View> makePanel(double height);
  std::shared_ptr<platform::ui::Button> makeBarButton(platform::ui::Rect frame, const std::string& title);
  void wire(platform::ui::Button& button, const std::string& title);
  // Where the panels and the mask go (the page view's superview, so that
  // the page can shrink behind them), and the page's frame there.
  platform::ui::View& panelHost();
  platform::ui::Rect pageFrameInHost();
  void openPanelView(platform::ui::View& panel);
  void addEndEditingTap(platform::ui::View& panel);
  void closePanelView(const std::shared_ptr<platform::ui::View>& panel);
  void startAction(std::shared_ptr<DataProvider> provider, uint32_t kind);
  void presentMemberPicker(int selectType);
  void openAttachment(const TaskProcessFile& file);
  void keyboardMoved(bool shown);
  void buildFeedbackPanel(double w);
  void refreshAttachmentList();
  std::string taskId() const;
  std::vector<std::shared_ptr<platform::ui::Button>> barButtons_;
  std::shared_ptr<shell::ProgressOverlay> overlay_;
  std::shared_ptr<platform::ui::AlertView> cancelAlert_;
};
