// The task details against the test portal: the header by state and day
// count, the answer's fields and history, the action bar from the server's
// flags, each action with its question, its request, the server's answer
// and the one reload, the member picker's pending action, and details kept
// per task.
#include "NetWorks/providers/disk_cache.h"
#include "office/tasks/detail_task_view_controller.h"
#include "office/office_task_fixture.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "shell/hud.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/image_view.h"
#include "platform/ui/web_image_manager.h"
#include "Utils/qz_utils.h"
#include "shell/page_registry.h"

namespace {

using officetest::kDayMillis;
using officetest::kNowMillis;

// The row goes in with days as an integer. The out-of-range test overwrites that field afterwards,
// because this parameter can't carry a string or a double.
nlohmann::json taskRow(const std::string& id, const std::string& state, int days) {
  return {{"uid", id}, {"itemname", "任务" + id}, {"userid", "zhangsan"}, {"state", state}, {"days", days}};
}

// The entry is dated one day before the fixture's fixed now, in milliseconds inside the
// /Date(...)/ wrapper. Both attachment fields are null, so history built here has text only; the
// feedback tests write their own entries with files.
nlohmann::json record(const std::string& dealer, const std::string& text, int type) {
  return {{"Dealer", dealer}, {"DealContent", text}, {"DealType", type},
          {"DealDate", "/Date(" + std::to_string(kNowMillis - kDayMillis) + ")/"}, {"UpFilePath", nullptr},
          {"UpFileName", nullptr}};
}

// A complete successful answer: status 0 is success, where the refusal tests send 1. The first
// info value ends up as the page title and the second in labelGuishu, approver in labelShenpi. The
// filler list ends in a comma on purpose, so the trimming for labelZeren has something to cut.
// Flags and history are taken by value and moved in.
nlohmann::json detailAnswer(nlohmann::json flags, nlohmann::json history) {
  return {{"status", 0},
          {"msg", "ok"},
          {"info", nlohmann::json::array({{{"Targetname", "事项名称"}, {"Targetvalue", "季度报告"}},
                                          {{"Targetname", "所属项目"}, {"Targetvalue", "年度计划"}}})},
          {"Processinginformation", std::move(history)},
          {"newover", record("李四", "已填报", 4)},
          {"ButtonData", std::move(flags)},
          {"approver", "王五"},
          {"filler", "李四,赵六,"}};
}

class TaskDetails : public officetest::TaskPagesFixture {
 protected:
  // The pointer is borrowed from the navigation stack, so it must not be used after the pop unless
  // the test holds a shared pointer. It is null when another kind of page is on top. The detail
  // answer has not been waited for yet; callers follow up with answered().
  DetailTaskViewController* open(const nlohmann::json& row) {
    host_->openURLWithQueryAnimate("vivuruza://DetailTaskViewController", nlohmann::json{{"TaskListEntity", row}},
                                   false);
    return dynamic_cast<DetailTaskViewController*>(host_->topViewController());
  }
  // A null history stands for one default entry, while an empty array really means no history. The
  // order matters: the answer is served before the page asks for it, and the records are cleared
  // after the opening load, so a later count of one m/getTaskInfo.do means exactly one reload.
  DetailTaskViewController* openAnswered(const nlohmann::json& flags, const nlohmann::json& history = nullptr) {
    serve("m/getTaskInfo.do",
          detailAnswer(flags, history.is_null() ? nlohmann::json::array({record("李四", "进度50%", 1)}) : history));
    auto* page = open(taskRow("t1", "待审批", 2));
    if (!page || !answered()) return nullptr;
    server_.clearRecords();
    return page;
  }
  // Null both when no panel is up and when the front panel is no alert, so tests check the result
  // before reading its message or tapping a button.
  static std::shared_ptr<platform::ui::AlertView> frontAlert() {
    return std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  }
  // Moves the test clock by 20 steps of 50 ms, one second in total. The main loop runs after each
  // step, so work that falls due early can still schedule more within the same second.
  void settleKeyboard() {
    for (int i = 0; i < 20; ++i) {
      clock_.clock().advance(std::chrono::milliseconds(50));
      platform::RunLoop::main().runUntilIdle();
    }
  }
  // The assertion leaves only this helper when the button is missing: the failure is recorded with
  // the title, but the calling test goes on to its next line.
  void tapBar(DetailTaskViewController& page, const std::string& title) {
    auto* b = page.barButton(title);
    ASSERT_NE(b, nullptr) << title;
    b->simulateTap();
  }
};

TEST_F(TaskDetails, TheHeaderShowsTheStateAndTheDays) {
  struct Case {
    const char* state;
    int days;
    const char* picture;  // "" when hidden
    const char* word;
    const char* daysText;
    bool red;
    const char* closedText;  // "" when the closed view is hidden
  };
  // The sign of the day count picks the word and the colour, and the number shown loses its sign:
  // -3 reads 逾期 with 3, 5 reads 还剩 with 5, and 0 reads 今. Closed states still fill the day label
  // but swap the state view for the closed one. There 已撤销 and 已关闭 share one text, while 已完成 and 归档
  // keep their own.
  const Case cases[] = {
      {"待填报", -3, "task_daitianbao_lab.png", "逾期", "3", true, ""},
      {"待审批", 0, "task_daishenpi_lab.png", "到期", "今", true, ""},
      {"待填报", 5, "task_daitianbao_lab.png", "还剩", "5", false, ""},
      {"已完成", 2, "", "", "2", false, "已完成"},
      {"归档", 0, "", "", "今", false, "归档"},
      {"已撤销", 1, "", "", "1", false, "已关闭"},
      {"已关闭", -1, "", "", "1", false, "已关闭"},
  };
  serve("m/getTaskInfo.do", detailAnswer(nlohmann::json::object(), nlohmann::json::array()));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " " + std::to_string(c.days));
    auto* page = open(taskRow("h", c.state, c.days));
    ASSERT_NE(page, nullptr);
    // The header is checked before the detail answer is awaited, so it has to be right from the
    // list row alone.
    EXPECT_EQ(!page->imageViewState->hidden, *c.picture != 0);
    if (*c.picture) {
      EXPECT_EQ(page->imageViewState->accessibilityLabel, c.picture);
    }
    EXPECT_EQ(!page->viewOverday->hidden, *c.closedText == 0);
    if (*c.word) {
      EXPECT_EQ(page->labelState->text, c.word);
    }
    EXPECT_EQ(page->labelRemainDays->text, c.daysText);
    // Colour is compared for open states only. The red value in the closed rows of the table is
    // not read.
    if (*c.word) {
      EXPECT_EQ(page->labelRemainDays->textColor == platform::ui::Color::rgb255(0xf9, 0x04, 0x1b), c.red);
    }
    EXPECT_EQ(!page->viewState->hidden, *c.closedText != 0);
    if (*c.closedText) {
      EXPECT_EQ(page->labelCurrentState->text, c.closedText);
    }
    // Let this case's load finish before the page is popped, so its request does not run on into
    // the next case.
    ASSERT_TRUE(answered());
    host_->popToViewController(root_.get(), false);
  }
}

// A day count that is no number or none a task could have reads as due
// today, never as an overflowed count.
TEST_F(TaskDetails, ADayCountOutOfRangeReadsAsToday) {
  serve("m/getTaskInfo.do", detailAnswer(nlohmann::json::object(), nlohmann::json::array()));
  // Strings that are no usable number, and doubles beyond 64 bits: the largest signed value is
  // about 9.22e18, so 9.3e18 does not fit. -9223372036854775808.0 is exactly the smallest one; it
  // fits, but its absolute value does not, which is where dropping the sign would overflow.
  const nlohmann::json counts[] = {"nan", 9.3e18, -9.3e18, -9223372036854775808.0, 1e300, "-inf"};
  for (const nlohmann::json& days : counts) {
    SCOPED_TRACE(days.dump());
    nlohmann::json row = taskRow("n", "待填报", 0);
    // The field is replaced with the raw JSON value, so the page meets the string or double as a
    // server would send it.
    row["days"] = days;
    auto* page = open(row);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->labelState->text, "到期");
    EXPECT_EQ(page->labelRemainDays->text, "今");
    ASSERT_TRUE(answered());
    host_->popToViewController(root_.get(), false);
  }
}

TEST_F(TaskDetails, TheAnswerFillsTheFieldsAndTheHistory) {
  auto* page = openAnswered({{"BtnFillOver", 1}},
                            nlohmann::json::array({record("李四", "进度50%", 1), record("张三", "通过", 2)}));
  ASSERT_NE(page, nullptr);
  // The title comes from the answer's info list; the row this page was opened with carried 任务t1.
  EXPECT_EQ(page->title(), "季度报告");
  EXPECT_EQ(page->labelGuishu->text, "年度计划");
  EXPECT_EQ(page->labelShenpi->text, "王五");
  EXPECT_EQ(page->labelZeren->text, "李四,赵六");  // one trailing comma dropped
  ASSERT_EQ(page->tableview->numberOfRowsInSection(0), 2);
  auto other = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, 0}));
  auto own = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(other && own);
  EXPECT_EQ(other->nameLabel->text, "李四");
  EXPECT_TRUE(other->taskStateView->hidden);  // kind 1 has no label picture
  // The entry by 张三 reads 我 and takes the picture with the _self ending, while 李四 keeps the name.
  // Both the name and the picture therefore depend on whose entry it is.
  EXPECT_EQ(own->nameLabel->text, "我");
  EXPECT_EQ(own->taskStateView->accessibilityLabel, "task_approvider_lab_self.png");
  EXPECT_EQ(own->contentLabel->text, "通过");
  // The loading overlay must be gone once the answer has been laid out.
  EXPECT_TRUE(page->overlayText().empty());
}

// Each entry's portrait is the dealer's picture, through the image
// downloader: the placeholder until it arrives, then the portrait the
// portal serves for that person.
TEST_F(TaskDetails, EachEntryShowsItsDealersPortraitOnceItArrives) {
  // Two different dealers, so a portrait kept for the wrong person would be compared against the
  // other one's address.
  auto* page = openAnswered({{"BtnFillOver", 1}},
                            nlohmann::json::array({record("李四", "进度50%", 1), record("赵六", "通过", 2)}));
  ASSERT_NE(page, nullptr);
  for (int row = 0; row < 2; ++row) {
    auto cell = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    const std::string name = row == 0 ? "李四" : "赵六";
    const std::string url = QZUtils::getUserIconUrlWithRtxName(name);
    // rfind with position 0 matches at the start only, which makes this a prefix test: the
    // portrait address has to lie on the test portal, or the download would go out to some other
    // host.
    ASSERT_EQ(url.rfind(server_.baseUrl(), 0), 0u) << url;
    auto& downloader = platform::ui::WebImageManager::shared();
    // The cell was fetched above, and that is what starts the download. The cache is polled by the
    // same address the cell is expected to use.
    ASSERT_TRUE(pumpUntil([&] { return downloader.imageFromMemoryCache(url) != nullptr; })) << url;
    // The cell hears of the picture on the main loop after the cache holds
    // it: wait for what the person sees.
    pumpUntil([&] {
      const auto& shown = cell->headProtraitView->image;
      return shown && shown->name != "member_placeholderImage";
    });
    // The wait just above drops its result, so a picture that never arrives fails here. The null
    // check comes first and ends the test, because the next two lines read through the pointer.
    ASSERT_TRUE(cell->headProtraitView->image) << name;
    EXPECT_NE(cell->headProtraitView->image->name, "member_placeholderImage") << name;
    // Comparing with the cached picture for this very address ties the cell to its own dealer,
    // which the check against the placeholder's name alone does not.
    EXPECT_EQ(cell->headProtraitView->image->pixelAt(2, 2), downloader.imageFromMemoryCache(url)->pixelAt(2, 2)) << name;
  }
}

TEST_F(TaskDetails, AnEmptyHistoryShowsTheEmptyView) {
  // The empty array has to be passed explicitly; leaving the argument out would bring in the
  // default entry and the list would not be empty.
  auto* page = openAnswered({{"BtnFillOver", 1}}, nlohmann::json::array());
  ASSERT_NE(page, nullptr);
  auto empty = page->emptyView();
  // Being in the view tree and not being hidden are checked together, since either one alone could
  // hold while nothing is seen.
  EXPECT_TRUE(empty->superview() && !empty->hidden);
  EXPECT_EQ(empty->lblDescription->text, "暂无任务反馈!");
}

TEST_F(TaskDetails, TheBarOffersWhatTheFlagsGrant) {
  struct Case {
    nlohmann::json flags;
    std::vector<std::string> permissions;
    std::vector<std::string> bar;  // the bar's buttons, then the pop-up's
  };
  // BtnFillOver or BtnSubmit grants 反馈, and BtnConfirm or BtnBack grants 审批. A flag grants when
  // its integer value is exactly 1: true, 1.5, "1.0" and " +01" all come to 1, while 0.99 comes to
  // 0, and "12", "-1" and 2.0 are numbers other than 1. With four permissions the bar keeps two
  // and puts the rest behind 更多.
  const std::vector<Case> cases = {
      {{{"BtnFillOver", 1}}, {"反馈"}, {"反馈"}},
      {{{"BtnConfirm", "1"}}, {"审批"}, {"审批"}},
      {{{"BtnCanal", 1}}, {"撤销"}, {"撤销"}},
      {{{"BtnSubmit", 1}, {"BtnBack", 1}, {"BtnPigeonhole", 1}, {"BtnCanal", 1}},
       {"反馈", "审批", "归档", "撤销"},
       {"反馈", "审批", "更多", "归档", "撤销"}},
      // A flag counts by its integer value.
      {{{"BtnFillOver", true}, {"BtnConfirm", 1.5}, {"BtnPigeonhole", "1.0"}, {"BtnCanal", " +01"}},
       {"反馈", "审批", "归档", "撤销"},
       {"反馈", "审批", "更多", "归档", "撤销"}},
      {{{"BtnFillOver", 0}, {"BtnBack", 2}, {"BtnCanal", "yes"}, {"BtnPigeonhole", false}}, {}, {}},
      {{{"BtnFillOver", 0.99}, {"BtnBack", "12"}, {"BtnCanal", "-1"}, {"BtnPigeonhole", 2.0}}, {}, {}},
      {nlohmann::json::object(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.dump());
    // The rule is checked on the static function first and then on the opened page, so a failure
    // tells whether the reading of the flags or the page's use of them went wrong.
    EXPECT_EQ(DetailTaskViewController::permissionsOf(c.flags), c.permissions);
    auto* page = openAnswered(c.flags);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->arrayQuanXian, c.permissions);
    EXPECT_EQ(page->viewBack->hidden, c.permissions.empty());
    for (const auto& t : c.bar) EXPECT_NE(page->barButton(t), nullptr) << t;
    // A lone permission gets one button 300 wide instead of sharing the bar.
    if (c.permissions.size() == 1) {
      EXPECT_EQ(page->barButton(c.bar[0])->frame().size.width, 300);
    }
    if (c.permissions.size() == 4) {
      EXPECT_EQ(page->viewMore->frame().size.height, 90);
    }
    // barButton also finds buttons inside the pop-up, so the red title is checked both when 撤销
    // stands alone in the bar and when it sits behind 更多.
    if (auto* cancel = page->barButton("撤销")) {
      EXPECT_EQ(cancel->titleColorForState(platform::ui::kStateNormal), platform::ui::Color::rgb255(230, 30, 30));
    }
    host_->popToViewController(root_.get(), false);
  }
}

TEST_F(TaskDetails, ApprovingSendsTheOpinionAndLoadsTheTaskOnceMore) {
  auto* page = openAnswered({{"BtnConfirm", 1}});
  ASSERT_NE(page, nullptr);
  tapBar(*page, "审批");
  EXPECT_EQ(page->openPanel(), "approve");
  // The newest submission shows as a history row.
  ASSERT_EQ(page->tableviewTongguo->numberOfRowsInSection(0), 1);
  auto submitted = std::dynamic_pointer_cast<TaskProcessCell>(page->tableviewTongguo->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(submitted, nullptr);
  EXPECT_EQ(submitted->contentLabel->text, "已填报");
  EXPECT_EQ(submitted->nameLabel->text, "李四");
  page->textView->setText("同意");
  // The answer reloads the task at once, and the reload's answer takes the
  // overlay away: the reload waits at the door until the overlay was seen.
  server_.hold("m/getTaskInfo.do");
  page->buttonTongguo->simulateTap();
  // The panel closes on the tap itself, before the server has answered, and the action stays
  // marked as kApprove while its request is under way.
  EXPECT_EQ(page->openPanel(), "");
  EXPECT_EQ(page->actionType, DetailTaskViewController::kApprove);
  // Both conditions are needed: the request is recorded when it reaches the server, but the
  // overlay text changes only after its answer has come back to the page.
  ASSERT_TRUE(pumpClock([&] { return !asked("m/taskApprove.do").empty() && page->overlayText() == "操作完成"; }));
  server_.release();
  const auto approve = asked("m/taskApprove.do").front();
  EXPECT_EQ(param(approve, "userid"), "zhangsan");
  EXPECT_EQ(param(approve, "taskid"), "t1");
  EXPECT_EQ(param(approve, "opinion"), "同意");
  EXPECT_EQ(param(approve, "remindcode"), "true,true");
  EXPECT_EQ(param(approve, "operatetype"), "OK");
  // Read before the reload's answer is awaited: the approval's own answer is what clears the
  // action.
  EXPECT_EQ(page->actionType, DetailTaskViewController::kNone);
  ASSERT_TRUE(answered());
  // One more turn of the loop lets a second reload show itself, if one had been queued, before the
  // loads are counted.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(asked("m/getTaskInfo.do").size(), 1u);
  EXPECT_TRUE(page->overlayText().empty());
}

TEST_F(TaskDetails, SendingBackAsksFirstAndCancelSendsNothing) {
  auto* page = openAnswered({{"BtnBack", 1}});
  ASSERT_NE(page, nullptr);
  // Button 0 is 取消 and button 1 is 退回. The question is answered both ways in one test, so the
  // single request counted after the loop can only come from one of the two rounds.
  for (int button : {0, 1}) {
    SCOPED_TRACE(button);
    // BtnBack alone already grants 审批, so sending back starts from the same bar button and panel
    // as approving.
    tapBar(*page, "审批");
    page->buttonFanhui->simulateTap();
    auto alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, "退回该任务?");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "退回"}));
    alert->tapButtonAtIndex(button);
    ASSERT_TRUE(answered());
  }
  const auto sent = asked("m/taskApprove.do");
  ASSERT_EQ(sent.size(), 1u);
  // Sending back shares its path with approving; operatetype is what tells them apart, NO here and
  // OK there.
  EXPECT_EQ(param(sent[0], "operatetype"), "NO");
  EXPECT_EQ(page->openPanel(), "");
}

TEST_F(TaskDetails, ArchivingAsksThenSendsWithoutTheNote) {
  auto* page = openAnswered({{"BtnPigeonhole", 1}});
  ASSERT_NE(page, nullptr);
  tapBar(*page, "归档");
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "确认将该任务归档?");
  alert->tapButtonAtIndex(1);
  // Archiving asks first and opens the note panel after the yes. Cancelling a task goes the other
  // way round: note first, question second.
  EXPECT_EQ(page->openPanel(), "note");
  EXPECT_EQ(page->buttonMoreAction->titleForState(platform::ui::kStateNormal), "归档");
  page->moreTextView->setText("资料齐全");
  page->buttonMoreAction->simulateTap();
  // The reload follows a successful answer, so waiting for it also waits for the archive request
  // to be judged.
  ASSERT_TRUE(pumpClock([&] { return asked("m/getTaskInfo.do").size() == 1; }));
  const auto sent = asked("m/taskPigeonhole.do");
  ASSERT_EQ(sent.size(), 1u);
  // This path names its fields bussinessid and username, unlike the approval, which sends taskid
  // and userid. The spelling is part of the request and has to stay.
  EXPECT_EQ(param(sent[0], "bussinessid"), "t1");
  EXPECT_EQ(param(sent[0], "username"), "zhangsan");
  // Looks through the values of the whole request, so the note would be caught under whatever
  // field name it was sent.
  for (const auto& [k, v] : sent[0].params) EXPECT_NE(v, "资料齐全") << k;
}

TEST_F(TaskDetails, CancellingSendsTheNoteAfterTheQuestion) {
  auto* page = openAnswered({{"BtnCanal", 1}});
  ASSERT_NE(page, nullptr);
  tapBar(*page, "撤销");
  ASSERT_EQ(page->openPanel(), "note");
  // Without a note the button stays off.
  EXPECT_FALSE(page->buttonMoreAction->enabled());
  ASSERT_TRUE(page->moreTextView->becomeFirstResponder());
  // The text is inserted as typing would do it, and the button has to follow that change by
  // itself.
  page->moreTextView->insertText("重复任务");
  EXPECT_TRUE(page->buttonMoreAction->enabled());
  page->buttonMoreAction->simulateTap();
  // The panel is already closed when the question appears, so the typed note has to outlive the
  // panel to reach closecontext below.
  EXPECT_EQ(page->openPanel(), "");
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "温馨提示");
  EXPECT_EQ(alert->message, "确认撤销该任务");
  alert->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpClock([&] { return asked("m/getTaskInfo.do").size() == 1; }));
  const auto sent = asked("m/chanelTask.do");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "closecontext"), "重复任务");
  EXPECT_EQ(param(sent[0], "bussinessid"), "t1");
}

TEST_F(TaskDetails, ARefusedActionSaysWhichAndLoadsNothing) {
  struct Case {
    const char* flag;
    const char* keyword;
    const char* message;
  };
  for (const Case& c : {Case{"BtnConfirm", "m/taskApprove.do", "操作失败"}, Case{"BtnCanal", "m/chanelTask.do", "撤销失败"},
                        Case{"BtnPigeonhole", "m/taskPigeonhole.do", "归档失败"}}) {
    SCOPED_TRACE(c.keyword);
    serve(c.keyword, {{"status", 1}, {"msg", "不允许"}});
    auto* page = openAnswered({{c.flag, 1}});
    ASSERT_NE(page, nullptr);
    shell::Hud::clearShownWarnings();
    // The action methods are called directly, past the panels and questions, because this test is
    // about how the answers are judged.
    if (std::string(c.flag) == "BtnConfirm") {
      page->actionTongguo();
    } else if (std::string(c.flag) == "BtnCanal") {
      page->chanelTask();
    } else {
      page->taskPigeonhole();
    }
    ASSERT_TRUE(answered());
    // The page shows its own fixed words for the action; the server's msg, 不允许, is not what the
    // person reads.
    EXPECT_EQ(lastWarning(), c.message);
    // A refusal clears the action just as a success does, but it does not start a reload.
    EXPECT_EQ(page->actionType, DetailTaskViewController::kNone);
    EXPECT_TRUE(asked("m/getTaskInfo.do").empty());
    host_->popToViewController(root_.get(), false);
  }
}

TEST_F(TaskDetails, ThePageAppearsAgainWithTheLayoutItHadBefore) {
  auto* page = openAnswered({{"BtnSubmit", 1}});
  ASSERT_NE(page, nullptr);
  const auto viewFrame = page->view()->frame();
  const auto panelFrame = page->viewTijiao->frame();
  // A picker shown over the page moves the layout while it is up.
  page->viewWillAppear(false);
  page->view()->setFrame(platform::ui::Rect(0, -100, viewFrame.width(), viewFrame.height()));
  page->viewTijiao->setFrame(platform::ui::Rect(0, 40, panelFrame.width(), panelFrame.height()));
  // The frames were moved between the two appearance calls, as a picker going away would leave
  // them. viewDidAppear has to put back the page and the feedback panel alike, or both would stay
  // shifted.
  page->viewDidAppear(false);
  EXPECT_EQ(page->view()->frame(), viewFrame);
  EXPECT_EQ(page->viewTijiao->frame(), panelFrame);
}

TEST_F(TaskDetails, AnEarlierActionsAnswerIsStillJudgedAfterALaterOneIsSent) {
  serve("m/taskApprove.do", {{"status", 1}, {"msg", "不允许"}});
  auto* page = openAnswered({{"BtnConfirm", 1}, {"BtnPigeonhole", 1}});
  ASSERT_NE(page, nullptr);
  shell::Hud::clearShownWarnings();
  page->actionTongguo();
  page->taskPigeonhole();  // sent before the approval is answered
  ASSERT_TRUE(answered());
  // One reload for two actions: it belongs to the accepted archive, since a refused approval loads
  // nothing.
  ASSERT_TRUE(pumpClock([&] { return asked("m/getTaskInfo.do").size() == 1; }));
  EXPECT_EQ(asked("m/taskApprove.do").size(), 1u);
  EXPECT_EQ(asked("m/taskPigeonhole.do").size(), 1u);
  const auto& shown = shell::Hud::shownWarnings();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "操作失败"), 1) << "the refused approval says so";
  // Both answers have to take their entry out of the pending list. One left behind could be
  // matched to an answer that is not its own.
  EXPECT_TRUE(page->pendingActions.empty());
  EXPECT_EQ(page->actionType, DetailTaskViewController::kNone);
}

// A member picker that answers when the test says so.
class FakeMemberPicker : public SDKViewController, public SelectMemberTarget {
 public:
  // The page creates the picker itself through its URL, so the newest instance registers here for
  // the test to reach it.
  FakeMemberPicker(const std::string& url, const shell::Query& q) : SDKViewController(url, q) { last() = this; }
  // Clears the pointer only if it still names this instance: a newer picker may have been created
  // before the older one is destroyed, and must stay reachable.
  ~FakeMemberPicker() override {
    if (last() == this) last() = nullptr;
  }
  // The delegate is held weakly, so the picker does not keep the page alive. The test locks it
  // without a check and therefore calls it while the page still exists.
  void setSelectMemberDelegate(std::weak_ptr<SelectMemberDelegate> d) override { delegate = std::move(d); }
  // Returns a reference to the pointer so that constructor and destructor can assign through it.
  static FakeMemberPicker*& last() {
    static FakeMemberPicker* p = nullptr;
    return p;
  }
  std::weak_ptr<SelectMemberDelegate> delegate;
};

TEST_F(TaskDetails, ChosenMembersAreForwardedAndAClosedPickerLeavesNothingPending) {
  // The class is registered under a name and the name is then bound to the URL. Both steps are
  // needed for the page's own navigation to end at the fake. The registration outlives the page,
  // so the last line takes it back.
  shell::registerPageClass("SelectMemberViewController", shell::pageClassOf<FakeMemberPicker>());
  SDKNavigationController::setViewControllerNameForURL("SelectMemberViewController",
                                                       "vivuruza://SelectMemberViewController");
  auto* page = openAnswered({{"BtnConfirm", 1}});
  ASSERT_NE(page, nullptr);
  // Forwarding, then the picker closed without a choice.
  page->clickButtonZhuanFa();
  ASSERT_NE(FakeMemberPicker::last(), nullptr);
  EXPECT_EQ(page->actionType, DetailTaskViewController::kForward);
  // The picker reports to its delegate first and is dismissed second, and the same order is kept
  // in the two later rounds.
  FakeMemberPicker::last()->delegate.lock()->selectMemberCancelled();
  page->dismissViewControllerAnimated(false);
  EXPECT_EQ(page->actionType, DetailTaskViewController::kNone);
  // A later detail answer is not taken as the forward's: no second load.
  page->customStartRefresh();
  ASSERT_TRUE(answered());
  platform::RunLoop::main().runUntilIdle();
  // The single load is the refresh asked for above. Had the forward still been pending, this
  // answer would have been judged as its own and caused a second.
  EXPECT_EQ(asked("m/getTaskInfo.do").size(), 1u);
  EXPECT_TRUE(asked("m/taskCopy.do").empty());
  // Forwarding with two members chosen.
  page->clickButtonZhuanFa();
  ASSERT_NE(FakeMemberPicker::last(), nullptr);
  // The picker hands over one object per member, and the request joins their usernames with
  // commas: lisi and wangwu become lisi,wangwu.
  FakeMemberPicker::last()->delegate.lock()->selectMenbersGridViewType(
      {{{"username", "lisi"}}, {{"username", "wangwu"}}}, 0);
  page->dismissViewControllerAnimated(false);
  // Two loads by now: the manual refresh from before and the reload after this forward.
  ASSERT_TRUE(pumpClock([&] { return asked("m/getTaskInfo.do").size() == 2; }));
  const auto sent = asked("m/taskCopy.do");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "copylist"), "lisi,wangwu");
  // An empty choice asks for members and sends nothing.
  page->clickButtonZhuanFa();
  FakeMemberPicker::last()->delegate.lock()->selectMenbersGridViewType({}, 0);
  page->dismissViewControllerAnimated(false);
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "请选择成员");
  alert->tapButtonAtIndex(0);
  EXPECT_EQ(page->actionType, DetailTaskViewController::kNone);
  shell::unregisterPageClass("SelectMemberViewController");
}

TEST_F(TaskDetails, DetailsAreKeptPerTaskSoAFailedLoadShowsNoOtherTask) {
  // This load also fills the cache for t1, which is what the second task must not pick up.
  auto* first = openAnswered({{"BtnConfirm", 1}}, nlohmann::json::array({record("李四", "任务一的反馈", 1)}));
  ASSERT_NE(first, nullptr);
  host_->popToViewController(root_.get(), false);
  // With the connection dropped, the second page has nothing but the cache to show, so details
  // belonging to t1 would surface here.
  server_.setBehavior("m/getTaskInfo.do", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  auto* second = open(taskRow("t2", "待填报", 1));
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(answered());
  EXPECT_EQ(second->tableview->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(second->arrayQuanXian.empty());
  EXPECT_EQ(second->labelShenpi->text, "");
  // Both keys exist apart: the shared one holds the last answer only.
  EXPECT_TRUE(networks::DiskCache::sharedCache().objectForKey(DetailTaskViewController::detailCacheKey("t1")));
  // A failed load writes nothing under its own key, so t2 stays absent while t1 keeps its answer.
  EXPECT_FALSE(networks::DiskCache::sharedCache().objectForKey(DetailTaskViewController::detailCacheKey("t2")));
}

}  // namespace

namespace {

TEST_F(TaskDetails, WithTheKeyboardUpTheFeedbackPanelRises100AndTheOthersByTheKeyboard) {
  auto* page = openAnswered({{"BtnFillOver", 1}, {"BtnConfirm", 1}});
  ASSERT_NE(page, nullptr);
  const double keyboard = platform::ui::Keyboard::shownFrame().size.height;
  struct Case {
    const char* title;
    // Pointers to members let one loop body drive both panels: each case names its text view, its
    // panel and the lift expected.
    std::shared_ptr<platform::ui::TextView> DetailTaskViewController::*input;
    std::shared_ptr<platform::ui::View> DetailTaskViewController::*panel;
    bool fixedLift;
  };
  for (const Case& c : {Case{"反馈", &DetailTaskViewController::feedbackTextView, &DetailTaskViewController::viewTijiao, true},
                        Case{"审批", &DetailTaskViewController::textView, &DetailTaskViewController::viewShenpi, false}}) {
    SCOPED_TRACE(c.title);
    page->barButton(c.title)->simulateTap();
    // The resting position is read with the panel open and before typing starts, since both the
    // lift and the return are measured against it.
    const double rest = (page->*c.panel)->frame().origin.y;
    ASSERT_TRUE((page->*c.input)->becomeFirstResponder());
    settleKeyboard();
    // The y axis runs downwards, so a raised panel has a smaller y and the difference is the lift.
    // The feedback panel moves a fixed 100, the approval panel by the keyboard's full height.
    EXPECT_DOUBLE_EQ(rest - (page->*c.panel)->frame().origin.y, c.fixedLift ? 100 : keyboard);
    (page->*c.input)->resignFirstResponder();
    settleKeyboard();
    EXPECT_DOUBLE_EQ((page->*c.panel)->frame().origin.y, rest);
    page->hideInputView();
  }
}

TEST_F(TaskDetails, APanelShrinksThePageBehindItsMaskAndThePopUpFades) {
  auto* page = openAnswered({{"BtnSubmit", 1}, {"BtnBack", 1}, {"BtnPigeonhole", 1}, {"BtnCanal", 1}});
  ASSERT_NE(page, nullptr);
  // The pop-up fades in and out; while it is out it takes no touches.
  EXPECT_EQ(page->viewMore->alpha, 0);
  // The alpha already reads its final value right after the tap, so it can't tell a fade from a
  // switch. The number of pending animations can.
  const int before = platform::ui::pendingAnimationCount();
  tapBar(*page, "更多");
  EXPECT_EQ(page->viewMore->alpha, 1);
  EXPECT_GT(platform::ui::pendingAnimationCount(), before) << "faded, not switched";
  tapBar(*page, "更多");
  EXPECT_EQ(page->viewMore->alpha, 0);
  // A panel slides up beside the page, which shrinks to 0.88 behind the mask.
  tapBar(*page, "审批");
  ASSERT_EQ(page->openPanel(), "approve");
  platform::ui::View* host = page->view()->superview();
  ASSERT_NE(host, nullptr);
  // The panel hangs beside the page and not inside it; as a child it would be scaled down along
  // with the page.
  EXPECT_EQ(page->viewShenpi->superview(), host);
  ASSERT_TRUE(page->maskView);
  EXPECT_EQ(page->maskView->superview(), host);
  EXPECT_EQ(page->maskView->frame(), page->view()->frame());
  EXPECT_DOUBLE_EQ(page->viewShenpi->frame().maxY(), page->view()->frame().maxY());
  EXPECT_DOUBLE_EQ(page->view()->transform.a, 0.88);
  EXPECT_DOUBLE_EQ(page->view()->transform.d, 0.88);
  // The mask's tap closes it, and the page has its size back.
  std::static_pointer_cast<platform::ui::Button>(page->maskView)->simulateTap();
  EXPECT_EQ(page->openPanel(), "");
  EXPECT_TRUE(page->view()->transform.isIdentity());
  EXPECT_EQ(page->maskView->superview(), nullptr);
  // Going back with a panel open takes the panel and the mask away too.
  tapBar(*page, "反馈");
  ASSERT_EQ(page->openPanel(), "feedback");
  // The pop lets go of the page; the test holds it to look at it afterwards.
  const auto kept = page->shared_from_this();
  host_->popToViewController(root_.get(), false);
  EXPECT_EQ(page->openPanel(), "");
  EXPECT_EQ(page->maskView->superview(), nullptr);
}

}  // namespace

namespace {

// A tap on an input panel's ground ends the typing; its text views and
// buttons keep their own taps.
TEST_F(TaskDetails, ATapOnAPanelOutsideItsControlsEndsTheTyping) {
  auto* page = openAnswered({{"BtnFillOver", 1}, {"BtnConfirm", 1}});
  ASSERT_NE(page, nullptr);
  // Points are given in a view's own coordinates and turned into window coordinates, because the
  // tap enters at the window and finds its target itself, unlike simulateTap.
  const auto inWindow = [](platform::ui::View& v, platform::ui::Point p) { return v.convertPointToView(p, nullptr); };
  tapBar(*page, "审批");
  ASSERT_EQ(page->openPanel(), "approve");
  platform::ui::View& panel = *page->viewShenpi;
  // Tapping the text view starts the typing, and does not end it.
  ASSERT_TRUE(window_->tap(inWindow(*page->textView, {20, 20})));
  settleKeyboard();
  ASSERT_TRUE(page->textView->isFirstResponder());
  // Between the two buttons, below the text view: the panel's ground.
  ASSERT_TRUE(window_->tap(inWindow(panel, {161, 226})));
  settleKeyboard();
  EXPECT_FALSE(page->textView->isFirstResponder());
  EXPECT_EQ(page->openPanel(), "approve") << "only the typing ends";
  // A button under the same finger still does its work.
  page->textView->setText("同意");
  // Typing is started again so that the next tap reaches the button while the keyboard is up, the
  // case where a tap that ends typing could swallow it.
  ASSERT_TRUE(page->textView->becomeFirstResponder());
  ASSERT_TRUE(window_->tap(inWindow(*page->buttonTongguo, {10, 10})));
  EXPECT_EQ(page->openPanel(), "");
  ASSERT_TRUE(pumpClock([&] { return !asked("m/taskApprove.do").empty(); }));
  EXPECT_EQ(param(asked("m/taskApprove.do").front(), "opinion"), "同意");
  // The approval's reload has to finish before the next panel opens, or it would arrive in the
  // middle of the second half.
  ASSERT_TRUE(answered());
  platform::RunLoop::main().runUntilIdle();
  // The feedback panel's ground does the same.
  tapBar(*page, "反馈");
  ASSERT_EQ(page->openPanel(), "feedback");
  ASSERT_TRUE(page->feedbackTextView->becomeFirstResponder());
  settleKeyboard();
  const platform::ui::Rect text = page->feedbackTextView->frame();
  // 2 points in from the text view's left edge and 6 above its top, which is on the panel but
  // outside the text view.
  ASSERT_TRUE(window_->tap(inWindow(*page->viewTijiao, {text.minX() + 2, text.minY() - 6})));
  settleKeyboard();
  EXPECT_FALSE(page->feedbackTextView->isFirstResponder());
  page->hideInputView();
}

}  // namespace
