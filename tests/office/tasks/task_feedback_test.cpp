// Feedback from the task details against the test portal: each report
// kind's path and fields, two attachments arriving as one zip that the
// server opens, attachments not on the device fetched first (or the report
// held back), a refused upload, and a history entry's attachment opened,
// downloaded, replacing a stale copy and recovering from a dropped
// connection.
#include <filesystem>

#include "office/documents/file_cell.h"
#include "office/tasks/detail_task_view_controller.h"
#include "office/tasks/task_download_progress_view.h"
#include "office/tasks/file_fetch.h"
#include "office/office_task_fixture.h"
#include "platform/atomic_file.h"
#include "platform/ui/alert_view.h"
#include "platform/utf8.h"
#include "shell/hud.h"

namespace {

// Only history and flags are given; info, approver, filler and newover are left out, so these
// pages also have to cope with an answer without them.
nlohmann::json feedbackAnswer(nlohmann::json flags, nlohmann::json history = nlohmann::json::array()) {
  return {{"status", 0}, {"msg", "ok"}, {"Processinginformation", std::move(history)}, {"ButtonData", std::move(flags)}};
}

class TaskFeedback : public officetest::TaskPagesFixture {
 protected:
  // A finger on the row of the entry's i-th attached file.
  static void tapFile(TaskProcessCell& cell, int i) {
    // The file list is a table inside the history cell, so the cell is laid out before a row is
    // asked for.
    cell.layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<FileCell>(cell.fileTableView->cellForRowAtIndexPath({0, i}));
    ASSERT_NE(row, nullptr);
    // Confirms that the row shows the file the cell holds at the same index, so the test knows
    // which attachment the tap below means.
    EXPECT_EQ(row->fileNameLabel->text, cell.files[static_cast<size_t>(i)].name);
    cell.fileTableView->delegate()->tableViewDidSelectRowAtIndexPath(*cell.fileTableView, {0, i});
  }
  // The item name is a parameter because it becomes the first part of the archive's name. Records
  // are cleared after the opening load, so a later m/getTaskInfo.do is a reload.
  DetailTaskViewController* openWith(nlohmann::json flags, nlohmann::json history = nlohmann::json::array(),
                                     const std::string& itemname = "Report") {
    serve("m/getTaskInfo.do", feedbackAnswer(std::move(flags), std::move(history)));
    const nlohmann::json row = {{"uid", "t9"}, {"itemname", itemname}, {"userid", "zhangsan"}, {"state", "待填报"}, {"days", 1}};
    host_->openURLWithQueryAnimate("vivuruza://DetailTaskViewController", nlohmann::json{{"TaskListEntity", row}}, false);
    auto* page = dynamic_cast<DetailTaskViewController*>(host_->topViewController());
    if (!page || !answered()) return nullptr;
    server_.clearRecords();
    return page;
  }
  // Goes through the bar button and real text insertion, then gives up the focus so the keyboard
  // is down before the report is submitted.
  void typeReport(DetailTaskViewController& page, const std::string& text) {
    page.barButton("反馈")->simulateTap();
    ASSERT_EQ(page.openPanel(), "feedback");
    ASSERT_TRUE(page.feedbackTextView->becomeFirstResponder());
    page.feedbackTextView->insertText(text);
    page.feedbackTextView->resignFirstResponder();
  }
  // A document counts as being on the device when its id plus .zip exists in the attachment
  // folder. Putting one there spares the page the download.
  static void putLocal(const std::string& id, const std::string& bytes) {
    ASSERT_TRUE(platform::writeFileAtomically(office::attachmentPath(id + ".zip"), bytes));
  }
  std::string url(const std::string& path) const { return server_.baseUrl() + path; }
};

TEST_F(TaskFeedback, EachReportKindGoesToItsPathWithItsFields) {
  struct Case {
    bool finish;
    const char* path;
    std::vector<std::string> fields;
    std::vector<std::string> absent;
  };
  // The finish switch picks the path: off sends a progress report to taskForOnTime, on sends a
  // finished one to taskForFillOver. The absent lists make sure that one kind's fields do not leak
  // into the other.
  for (const Case& c : {Case{false, "/m/taskForOnTime.do", {"ontimecontent", "isrtx", "isinfo"}, {"taskcontent"}},
                        Case{true, "/m/taskForFillOver.do", {"taskcontent"}, {"ontimecontent", "isrtx"}}}) {
    SCOPED_TRACE(c.path);
    auto* page = openWith({{"BtnSubmit", 1}});
    ASSERT_NE(page, nullptr);
    // BtnSubmit brings the switch row; with BtnFillOver alone it stays hidden.
    ASSERT_FALSE(page->switchRow->hidden);
    typeReport(*page, "done");
    page->finishSwitch->setOn(c.finish);
    page->buttonTijiao->simulateTap();
    EXPECT_EQ(page->openPanel(), "");
    ASSERT_TRUE(pumpClock([&] { return !asked(c.path).empty() && !asked("m/getTaskInfo.do").empty(); }));
    const auto sent = asked(c.path).front();
    EXPECT_EQ(param(sent, "userid"), "zhangsan");
    EXPECT_EQ(param(sent, "itemid"), "t9");
    for (const auto& f : c.fields) EXPECT_NE(param(sent, f), "<none>") << f;
    for (const auto& f : c.absent) EXPECT_EQ(param(sent, f), "<none>") << f;
    if (!c.finish) {
      EXPECT_EQ(param(sent, "isrtx"), "OK");
      EXPECT_EQ(param(sent, "ontimecontent"), "done");
    } else {
      EXPECT_EQ(param(sent, "taskcontent"), "done");
    }
    // Without attachments the report goes to the plain path and carries no file part; with them
    // the path ends in AddFile.do.
    EXPECT_TRUE(sent.files.empty());
    host_->popToViewController(root_.get(), false);
  }
}

TEST_F(TaskFeedback, OnlyFillOverOffersNoFinishSwitch) {
  auto* page = openWith({{"BtnFillOver", 1}});
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->switchRow->hidden);
  typeReport(*page, "进度");
  page->finishSwitch->setOn(true);  // not on screen: not a finished report
  page->buttonTijiao->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return !asked("/m/taskForOnTime.do").empty(); }));
  EXPECT_TRUE(asked("/m/taskForFillOver.do").empty());
}

TEST_F(TaskFeedback, TwoAttachmentsArriveAsOneZipTheServerOpens) {
  putLocal("doc-a", "first document");
  putLocal("doc-b", "second document");
  // An older archive of the same name is replaced, never sent again.
  ASSERT_TRUE(platform::writeFileAtomically(office::attachmentPath("Report_done.zip"), "stale, no zip"));
  auto* page = openWith({{"BtnSubmit", 1}});
  ASSERT_NE(page, nullptr);
  typeReport(*page, "done");
  // Three choices, two documents: doc-a comes twice and is held once. The title ../月报 would point
  // outside the folder if it were used as an entry name unchanged, which the slash check below
  // looks for.
  page->addDocuments({{{"title", "周报"}, {"documentID", "doc-a"}, {"downloadURL", url("/files/a.zip")}},
                      {{"title", "../月报"}, {"documentID", "doc-b"}, {"downloadURL", url("/files/b.zip")}},
                      {{"title", "周报"}, {"documentID", "doc-a"}, {"downloadURL", url("/files/a.zip")}}});
  EXPECT_EQ(page->files.size(), 2u);  // a document chosen twice is held once
  page->finishSwitch->setOn(true);
  page->buttonTijiao->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return !asked("/m/taskForFillOverAddFile.do").empty() && !asked("m/getTaskInfo.do").empty(); }));
  const auto sent = asked("/m/taskForFillOverAddFile.do").front();
  ASSERT_EQ(sent.files.count("filename"), 1u);
  EXPECT_EQ(sent.files.at("filename"), "Report_done.zip");
  // Three entries for two documents: the third is document.json, which must be there exactly once.
  EXPECT_EQ(sent.zipEntries.size(), 3u);
  EXPECT_EQ(std::count(sent.zipEntries.begin(), sent.zipEntries.end(), "document.json"), 1);
  for (const auto& e : sent.zipEntries) EXPECT_EQ(e.find('/'), std::string::npos) << e;  // no entry leaves its folder
  EXPECT_EQ(param(sent, "taskcontent"), "done");
  // The archive stays on the device after it was sent, which is how an older one of the same name
  // can be lying there next time.
  EXPECT_TRUE(std::filesystem::exists(office::attachmentPath("Report_done.zip")));
}

// The archive is named after the task and the report; a long report makes
// a name over 255 bytes, which is cut between characters and keeps ".zip".
TEST_F(TaskFeedback, ALongReportWithAnAttachmentIsSentUnderANameCutBetweenCharacters) {
  putLocal("doc-a", "first document");
  // In UTF-8 these characters take 3 bytes. With 81 of them the name is 12 for the task, 1 for the
  // underscore, 243 for the report and 4 for .zip, 260 in total. At most 79 characters fit, giving
  // 254 bytes; 100 is far over the limit.
  for (const size_t characters : {81u, 100u}) {
    SCOPED_TRACE(characters);
    std::string report;
    // Two alternating characters, starting with 告, make the beginning of the name recognisable
    // after the cut.
    for (size_t i = 0; i < characters; ++i) report += i % 2 ? "报" : "告";
    auto* page = openWith({{"BtnSubmit", 1}}, nlohmann::json::array(), "季度报告");
    ASSERT_NE(page, nullptr);
    typeReport(*page, report);
    page->addDocuments({{{"title", "周报"}, {"documentID", "doc-a"}, {"downloadURL", url("/files/a.zip")}}});
    page->finishSwitch->setOn(true);
    page->buttonTijiao->simulateTap();
    ASSERT_TRUE(pumpClock([&] { return !asked("/m/taskForFillOverAddFile.do").empty(); }))
        << page->overlayText();
    const auto sent = asked("/m/taskForFillOverAddFile.do").front();
    // Only the file name is shortened; the report itself arrives in full.
    EXPECT_EQ(param(sent, "taskcontent"), report);
    ASSERT_EQ(sent.files.count("filename"), 1u);
    const std::string name = sent.files.at("filename");
    EXPECT_LE(name.size(), 255u);
    // A cut inside a 3-byte character would still pass the length check but leave broken UTF-8, so
    // both are checked.
    EXPECT_TRUE(platform::isValidUtf8(name)) << name;
    EXPECT_EQ(name.rfind("季度报告_告报", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".zip") << name;
    EXPECT_TRUE(std::count(sent.zipEntries.begin(), sent.zipEntries.end(), "document.json") == 1);
    // The next round reads the first recorded request, which would otherwise be this round's.
    server_.clearRecords();
    host_->popToViewController(root_.get(), false);
  }
}

TEST_F(TaskFeedback, AnAttachmentNotOnTheDeviceIsFetchedFirstOrTheReportIsHeld) {
  server_.setFile("/files/c.zip", "third document");
  auto* page = openWith({{"BtnFillOver", 1}});
  ASSERT_NE(page, nullptr);
  typeReport(*page, "有附件");
  page->addDocuments({{{"title", "季报"}, {"documentID", "doc-c"}, {"downloadURL", url("/files/c.zip")}}});
  page->buttonTijiao->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return !asked("/m/taskForOnTimeAddFile.do").empty(); }));
  // The fetched file is kept under its document id, the same place putLocal writes to, so a later
  // report finds it there.
  EXPECT_EQ(platform::readWholeFile(office::attachmentPath("doc-c.zip")).value_or(""), "third document");
  EXPECT_EQ(asked("/m/taskForOnTimeAddFile.do").front().zipEntries.size(), 2u);
  // A document that cannot be had: the report is not sent, and says so.
  server_.clearRecords();
  shell::Hud::clearShownWarnings();
  typeReport(*page, "再报");
  // The .invalid ending is reserved and never resolves, so this document can't be had.
  page->addDocuments({{{"title", "外链"}, {"documentID", "doc-x"}, {"downloadURL", "http://example.invalid/x.zip"}}});
  page->buttonTijiao->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return !shell::Hud::shownWarnings().empty(); }));
  EXPECT_EQ(lastWarning(), "附件下载失败");
  ASSERT_TRUE(answered());
  // Matches the shared ending of the upload paths with attachments, so neither kind of report may
  // have gone out.
  EXPECT_TRUE(asked("AddFile.do").empty());
  // The overlay has to go on this failure path too, or the page would stay covered after a report
  // that was held back.
  EXPECT_TRUE(page->overlayText().empty());
}

TEST_F(TaskFeedback, ARefusedUploadSaysSoAndLoadsNothing) {
  serve("/m/taskForOnTime.do", {{"status", 1}, {"msg", "no"}});
  auto* page = openWith({{"BtnFillOver", 1}});
  ASSERT_NE(page, nullptr);
  typeReport(*page, "进度");
  page->buttonTijiao->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return !shell::Hud::shownWarnings().empty(); }));
  EXPECT_EQ(lastWarning(), "反馈提交失败");
  ASSERT_TRUE(answered());
  // A reload follows only an accepted report, so after the refusal none may have been recorded.
  EXPECT_TRUE(asked("m/getTaskInfo.do").empty());
}

TEST_F(TaskFeedback, AHistoryAttachmentIsDownloadedOnce) {
  // Paths and names are two comma-separated lists paired by position: plan.zip belongs to the
  // first address, notes.txt to the second.
  const nlohmann::json entry = {{"Dealer", "李四"}, {"DealContent", "附件见"}, {"DealType", 4},
                                {"UpFilePath", url("/files/plan.zip") + "," + url("/files/notes.txt")},
                                {"UpFileName", "pl an.zip,notes.txt"}};
  server_.setFile("/files/plan.zip", "fresh plan");
  // A stale copy of another download under another name stays untouched;
  // the name shown is the one the file is kept under.
  auto* page = openWith({{"BtnFillOver", 1}}, nlohmann::json::array({entry}));
  ASSERT_NE(page, nullptr);
  auto cell = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->files.size(), 2u);
  EXPECT_EQ(cell->files[0].name, "plan.zip");  // blanks dropped
  // A file that is no zip opens nothing.
  tapFile(*cell, 1);
  EXPECT_EQ(host_->topViewController(), page);
  // Not on the device: downloaded behind the alert, then asked for as a
  // document page, which the router does not know (nothing opens).
  tapFile(*cell, 0);
  auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "正在下载附件,请稍后!");
  // The alert closes by itself once the download has ended, so its disappearance is the signal to
  // look at the file.
  ASSERT_TRUE(pumpClock([&] { return !alert->isVisible(); }));
  EXPECT_EQ(platform::readWholeFile(office::attachmentPath("plan.zip")).value_or(""), "fresh plan");
  EXPECT_EQ(host_->topViewController(), page);
  // On the device now: nothing fetched again.
  server_.clearRecords();
  // The second tap finds plan.zip on the device, so neither the download alert nor a request to
  // the portal may appear.
  tapFile(*cell, 0);
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  EXPECT_TRUE(asked("/files/plan.zip").empty());
}

// The approval panel shows the newest submission as a history row; its
// attachment opens as one of the history does.
TEST_F(TaskFeedback, TheApprovalPanelsAttachmentIsDownloadedWhenTapped) {
  const nlohmann::json entry = {{"Dealer", "李四"}, {"DealContent", "请审批"}, {"DealType", 1},
                                {"UpFilePath", url("/files/plan.zip")}, {"UpFileName", "plan.zip"}};
  server_.setFile("/files/plan.zip", "plan to approve");
  nlohmann::json answer = feedbackAnswer({{"BtnConfirm", 1}}, nlohmann::json::array({entry}));
  // The approval panel is filled from newover, not from the history, so the same entry is put in
  // both places. openWith has no room for it, hence the page is opened by hand here.
  answer["newover"] = entry;
  serve("m/getTaskInfo.do", answer);
  const nlohmann::json row = {{"uid", "t9"}, {"itemname", "Report"}, {"userid", "zhangsan"}, {"state", "待审批"}, {"days", 1}};
  host_->openURLWithQueryAnimate("vivuruza://DetailTaskViewController", nlohmann::json{{"TaskListEntity", row}}, false);
  auto* page = dynamic_cast<DetailTaskViewController*>(host_->topViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(answered());
  page->barButton("审批")->simulateTap();
  ASSERT_EQ(page->openPanel(), "approve");
  auto cell = std::dynamic_pointer_cast<TaskProcessCell>(page->tableviewTongguo->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->files.size(), 1u);
  tapFile(*cell, 0);
  auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(alert, nullptr) << "the row answers the tap";
  EXPECT_EQ(alert->title, "正在下载附件,请稍后!");
  ASSERT_TRUE(pumpClock([&] { return !alert->isVisible(); }));
  EXPECT_EQ(platform::readWholeFile(office::attachmentPath("plan.zip")).value_or(""), "plan to approve");
}

TEST_F(TaskFeedback, ADroppedDownloadSaysSoAndATapLaterGetsTheFile) {
  const nlohmann::json entry = {{"Dealer", "李四"}, {"DealContent", "附件"}, {"DealType", 4},
                                {"UpFilePath", url("/files/late.zip")}, {"UpFileName", "late.zip"}};
  server_.setFile("/files/late.zip", "late bytes");
  server_.setBehavior("/files/late.zip", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  auto* page = openWith({{"BtnFillOver", 1}}, nlohmann::json::array({entry}));
  ASSERT_NE(page, nullptr);
  auto cell = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell && cell->fileTableView->numberOfRowsInSection(0) > 0);
  shell::Hud::clearShownWarnings();
  tapFile(*cell, 0);
  ASSERT_TRUE(pumpClock([&] { return !shell::Hud::shownWarnings().empty(); }));
  EXPECT_EQ(lastWarning(), "附件下载失败");
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  // Nothing may be left under the final name after a dropped connection. A partial file there
  // would pass for a finished download, and the next tap would open it instead of fetching again.
  EXPECT_FALSE(std::filesystem::exists(office::attachmentPath("late.zip")));
  EXPECT_EQ(host_->topViewController(), page);
  // With the behaviour cleared, the same row is tapped again without reopening the page, so the
  // failed attempt must not have left the row blocked.
  server_.clearBehaviors();
  tapFile(*cell, 0);
  ASSERT_TRUE(pumpClock([&] { return std::filesystem::exists(office::attachmentPath("late.zip")); }));
  EXPECT_EQ(platform::readWholeFile(office::attachmentPath("late.zip")).value_or(""), "late bytes");
}

TEST_F(TaskFeedback, AnAttachmentAddressOutsideThePolicyIsNotFetched) {
  const nlohmann::json entry = {{"Dealer", "李四"}, {"DealContent", "附件"}, {"DealType", 4},
                                {"UpFilePath", "file:///etc/passwd.zip"}, {"UpFileName", "p.zip"}};
  auto* page = openWith({{"BtnFillOver", 1}}, nlohmann::json::array({entry}));
  ASSERT_NE(page, nullptr);
  auto cell = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell && cell->fileTableView->numberOfRowsInSection(0) > 0);
  shell::Hud::clearShownWarnings();
  tapFile(*cell, 0);
  // Checked straight after the tap, with no waiting: the address is turned down before a download
  // starts, so no alert comes up either.
  EXPECT_EQ(lastWarning(), "附件地址不可用");
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
}

TEST(TaskDownloadProgress, ShowsThePercentageAndABarAsWideAsTheProgress) {
  TaskDownloadProgressView view;
  EXPECT_EQ(view.numberLabel->text, "0%");
  struct Case {
    float progress;
    const char* text;
    double width;
  };
  // The full bar is 250 wide, so 0.45 gives 112.5. Going back to 0 after 1 shows that the bar also
  // shrinks.
  for (const Case& c : {Case{0.45f, "45%", 112.5}, Case{1.0f, "100%", 250}, Case{0.0f, "0%", 0}}) {
    view.setProgress(c.progress);
    EXPECT_EQ(view.numberLabel->text, c.text);
    // A tolerance is needed because 0.45f is not exactly 0.45, and neither is the width computed
    // from it.
    EXPECT_NEAR(view.bar->frame().width(), c.width, 0.01);
    EXPECT_DOUBLE_EQ(view.bar->frame().minY(), 20);
    EXPECT_DOUBLE_EQ(view.bar->frame().height(), 10);
  }
}

TEST_F(TaskFeedback, TheDownloadAlertShowsItsProgressAndItsCancelStopsTheDownload) {
  const nlohmann::json entry = {{"Dealer", "李四"}, {"DealContent", "附件"}, {"DealType", 4},
                                {"UpFilePath", url("/files/slow.zip")}, {"UpFileName", "slow.zip"}};
  server_.setFile("/files/slow.zip", "slow bytes");
  // The answer is delayed so that the alert is still up, at 0%, when the test looks at it and
  // cancels.
  server_.setBehavior("/files/slow.zip", portalserver::Behavior::make(portalserver::Behavior::Kind::Fixture, {}, 600));
  auto* page = openWith({{"BtnFillOver", 1}}, nlohmann::json::array({entry}));
  ASSERT_NE(page, nullptr);
  auto cell = std::dynamic_pointer_cast<TaskProcessCell>(page->tableview->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell && cell->fileTableView->numberOfRowsInSection(0) > 0);
  tapFile(*cell, 0);
  auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(alert, nullptr);
  auto progress = std::dynamic_pointer_cast<TaskDownloadProgressView>(alert->contentView);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->numberLabel->text, "0%");
  EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"取消"});
  // Cancelling takes the alert away at once, without waiting for the transfer to end.
  alert->tapButtonAtIndex(0);
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  // The server's late answer is not taken: nothing written, nothing opened.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  // Waits by the steady clock and not the test clock, since the server's delay passes in real
  // time; 900 ms leaves room for the late answer to arrive and be ignored.
  pumpClock([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_FALSE(std::filesystem::exists(office::attachmentPath("slow.zip")));
  EXPECT_EQ(host_->topViewController(), page);
}

}  // namespace
