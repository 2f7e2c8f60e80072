// Picking one of "我的文档" for a task's feedback: a document on the device
// is handed back and attached once; a missing package asks to download it
// again and is handed back on the next tap. Shared folders are picked by
// their id, and without "getDocumentInfo" the opener gets a package copy.
#include <filesystem>

#include "NetWorks/providers/document_providers.h"
#include "office/documents/file_info_cell.h"
#include "office/documents/my_cell.h"
#include "office/documents/my_documents_view_controller.h"
#include "office/documents/select_document_list_view_controller.h"
#include "office/office_task_fixture.h"
#include "office/tasks/detail_task_view_controller.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "platform/ui/alert_view.h"

namespace {

// Opens a task's page and reads both sides of the exchange: the picker's rows and the attachment
// list that receives what was picked.
class SelectDocument : public officetest::TaskPagesFixture {
 protected:
  // The task comes in two parts: the row travels with the address as TaskListEntity, and the
  // server's reply supplies the buttons, which is why the answer must be in before a test presses
  // one. Null means that the wrong page is on top or the reply did not come.
  DetailTaskViewController* openTask() {
    serve("m/getTaskInfo.do", {{"status", 0}, {"Processinginformation", nlohmann::json::array()},
                               {"ButtonData", {{"BtnFillOver", 1}}}});
    const nlohmann::json row = {{"uid", "t5"}, {"itemname", "周报"}, {"userid", "zhangsan"}, {"state", "待填报"}, {"days", 2}};
    host_->openURLWithQueryAnimate("vivuruza://DetailTaskViewController", nlohmann::json{{"TaskListEntity", row}}, false);
    auto* page = dynamic_cast<DetailTaskViewController*>(host_->topViewController());
    return page && answered() ? page : nullptr;
  }
  // The row of a document title in the picker.
  static int rowOf(SelectDocumentListViewController& list, const std::string& title) {
    for (int r = 0; r < list.tableView->numberOfRowsInSection(0); ++r) {
      auto cell = std::dynamic_pointer_cast<FileInfoCell>(list.tableView->cellForRowAtIndexPath({0, r}));
      if (cell && cell->fileNameLab->text == title) return r;
    }
    return -1;
  }
  // The attachment list's rows as the user reads them: titles, then the add row.
  static std::vector<std::string> attachmentRows(DetailTaskViewController& page) {
    std::vector<std::string> out;
    auto& table = *page.documentTableView;
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
      auto cell = std::dynamic_pointer_cast<MyCell>(table.cellForRowAtIndexPath({0, r}));
      if (!cell) continue;
      // The visible button decides what a row is: a delete button means a document, shown by its
      // title, and an add button gives "+". With both hidden the row becomes "?", so an unexpected
      // row shows up in the comparison instead of vanishing.
      out.push_back(cell->delBtnBackView->hidden ? (cell->addBtnBackView->hidden ? "?" : "+") : cell->txtLabel->text);
    }
    return out;
  }
  static std::shared_ptr<MyCell> attachmentRow(DetailTaskViewController& page, int row) {
    return std::dynamic_pointer_cast<MyCell>(page.documentTableView->cellForRowAtIndexPath({0, row}));
  }
  // The add row comes after the documents, so it is the last one: with two documents there are
  // three rows and this taps row 2.
  static void tapAddRow(DetailTaskViewController& page) {
    attachmentRow(page, page.documentTableView->numberOfRowsInSection(0) - 1)->addBtn->simulateTap();
  }
  // The picker is presented inside a navigation controller of its own, so it has to be unwrapped.
  // Null means nothing of that kind is presented, which the tests also use to wait for the picker
  // to close. Each opening makes another picker, so fetch the pointer again every time.
  SelectDocumentListViewController* picker(DetailTaskViewController& page) {
    auto* nav = dynamic_cast<platform::ui::NavigationController*>(page.presentedViewController());
    return nav ? dynamic_cast<SelectDocumentListViewController*>(nav->topViewController()) : nullptr;
  }
};

TEST_F(SelectDocument, APickedDocumentIsAttachedOnceAndAMissingOneIsFetchedFirst) {
  serve("/m/getShareDocumentListByUser.do",
        {{"status", 0},
         {"data", nlohmann::json::array(
                      {{{"document_id", "m1"}, {"title", "方案"}, {"download_name", "m1.zip"},
                        {"download_url", server_.baseUrl() + "/files/m1.zip"}, {"create_time", "2026-03-01 08:00:00.0"},
                        {"sharer_id", "zhangsan"}},
                       {{"document_id", "m2"}, {"title", "预算"}, {"download_name", "m2.zip"},
                        {"download_url", server_.baseUrl() + "/files/m2.zip"}, {"create_time", "2026-03-02 08:00:00.0"},
                        {"sharer_id", "zhangsan"}}})}});
  // Only m1 is put on the device; m2 exists on the server alone. The two documents thus take the
  // two different paths when tapped.
  ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile("m1.zip"), "package m1"));
  server_.setFile("/files/m2.zip", "package m2");
  auto* page = openTask();
  ASSERT_NE(page, nullptr);
  page->barButton("反馈")->simulateTap();
  EXPECT_EQ(attachmentRows(*page), std::vector<std::string>{"+"});
  // Both passes pick m1 through a newly opened picker. The second must leave the attachments as
  // they are, which the count of one after the loop shows.
  for (int pass = 0; pass < 2; ++pass) {
    tapAddRow(*page);
    auto* list = picker(*page);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), "我的文档");
    ASSERT_TRUE(pumpClock([&] { return list->tableView->numberOfRowsInSection(0) == 2; }));
    const int m1 = rowOf(*list, "方案");
    ASSERT_GE(m1, 0);
    // In the user's own documents this label gives the creation date, not the sharer that rows of
    // a shared folder show there.
    EXPECT_EQ(std::dynamic_pointer_cast<FileInfoCell>(list->tableView->cellForRowAtIndexPath({0, m1}))->lastRefreshlab->text,
              "创建时间: 2026-03-01");
    list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, m1});
    EXPECT_TRUE(pumpClock([&] { return picker(*page) == nullptr; }));  // handed back and closed
  }
  ASSERT_EQ(page->files.size(), 1u);  // the same document picked twice
  EXPECT_EQ(page->openPanel(), "feedback") << "the panel waits under the picker";
  EXPECT_EQ(page->files[0]["documentID"], "m1");
  // Not on the device: asked, downloaded, handed back on the next tap.
  tapAddRow(*page);
  auto* list = picker(*page);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(pumpClock([&] { return list->tableView->numberOfRowsInSection(0) == 2; }));
  const int m2 = rowOf(*list, "预算");
  ASSERT_GE(m2, 0);
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, m2});
  auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "找不到该文档,是否重新下载");
  // Button 1 accepts the download. The wait below looks for the file itself, as the picker stays
  // open and hands nothing back yet.
  alert->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpClock([&] { return platform::readWholeFile(networks::documentCacheFile("m2.zip")).has_value(); }));
  ASSERT_TRUE(answered());
  // Finishing the download attaches nothing by itself; it takes the second tap on the same row.
  EXPECT_EQ(page->files.size(), 1u);
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, m2});
  // The document is already attached when the tap returns, while the picker needs some time to
  // close.
  EXPECT_EQ(page->files.size(), 2u);
  EXPECT_TRUE(pumpClock([&] { return picker(*page) == nullptr; }));
  EXPECT_EQ(attachmentRows(*page), (std::vector<std::string>{"方案", "预算", "+"}));
  // A row's delete button drops that document only.
  attachmentRow(*page, 0)->deleteBtn->simulateTap();
  ASSERT_EQ(page->files.size(), 1u);
  EXPECT_EQ(page->files[0]["documentID"], "m2");
  EXPECT_EQ(attachmentRows(*page), (std::vector<std::string>{"预算", "+"}));
  // Closing the feedback panel discards the picked documents as well.
  page->hideInputView();
  EXPECT_TRUE(page->files.empty());
}

}  // namespace

namespace {

// Presents a picker directly over the root page, with no task behind it, and records the folder
// ids it hands back.
class SelectFolder : public officetest::TaskPagesFixture {
 protected:
  // The callback is set before the page is presented, so no choice can be missed. It writes into
  // the fixture, which outlives the picker's use in a test. Null means that the address led to
  // another page or that its requests were not answered.
  SelectDocumentListViewController* present(const std::string& url) {
    auto picker = host_->viewControllerForURLWithQuery(url, nlohmann::json::object());
    auto* list = dynamic_cast<SelectDocumentListViewController*>(picker.get());
    if (!list) return nullptr;
    list->setFolderChosen([this](const std::string& id) { folders_.push_back(id); });
    root_->presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), false);
    return answered() ? list : nullptr;
  }
  // Ids in the order they were chosen; it stays empty when a picker is closed without a choice.
  std::vector<std::string> folders_;
};

TEST_F(SelectFolder, AFolderIsHandedBackByItsId) {
  // f1 has a last document and f2 has none, its last_document_title being empty, so the two rows
  // cover both texts of the label below the folder's name.
  serve("m/getShareFileList.do",
        {{"status", 0},
         {"data", nlohmann::json::array({{{"file_id", "f1"}, {"file_name", "制度"}, {"last_document_title", "员工手册"},
                                          {"last_document_create_time", "2026-03-05 08:00:00"}},
                                         {{"file_id", "f2"}, {"file_name", "空文件夹"}, {"last_document_title", ""},
                                          {"last_document_create_time", "2026-03-01 08:00:00"}}})}});
  // openSelectType=4 makes the picker list folders, with a title and a request that differ from
  // those for documents.
  auto* list = present("vivuruza://SelectDocumentListViewController?openSelectType=4&getDocumentInfo=0");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->title(), "选择上传文件夹");
  const auto sent = asked("m/getShareFileList.do");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "userInfo"), "zhangsan");
  EXPECT_EQ(param(sent[0], "rows"), "10");
  ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 2);
  auto first = std::dynamic_pointer_cast<FileInfoCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<FileInfoCell>(list->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->fileNameLab->text, "制度");  // the newest document first
  // The last document's title is set between full-width brackets. For f2 the empty title leads to
  // the text for a folder without data, even though that row has a date too.
  EXPECT_EQ(first->lastRefreshlab->text, "最近更新＜员工手册＞");
  EXPECT_EQ(first->createTimeLab->text, "2026-03-05");
  EXPECT_EQ(first->typeIcon->accessibilityLabel, "File-Folder");
  EXPECT_EQ(second->lastRefreshlab->text, "该文件夹没有数据");
  // A folder is not a package, so its row offers no download.
  EXPECT_TRUE(first->downStatusIcon->hidden);
  // Row 1 is f2, the folder without documents: it can be chosen like the other one.
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, 1});
  EXPECT_EQ(folders_, std::vector<std::string>{"f2"});
  EXPECT_TRUE(pumpClock([&] { return root_->presentedViewController() == nullptr; }));
}

// A missing type and the unlisted 7 behave alike: the page keeps its default title and has no
// rows. folders_ is checked after both rounds, so a choice reported in either would show.
TEST_F(SelectFolder, AnUnknownTypeListsNothingAndBackChoosesNothing) {
  for (const char* url : {"vivuruza://SelectDocumentListViewController", "vivuruza://SelectDocumentListViewController?openSelectType=7"}) {
    auto* list = present(url);
    ASSERT_NE(list, nullptr) << url;
    EXPECT_EQ(list->title(), "我的文档");
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 0);
    list->dismissWithoutChoice();
    // The next round presents on the same root page, so the earlier picker has to be gone first.
    EXPECT_TRUE(pumpClock([&] { return root_->presentedViewController() == nullptr; }));
  }
  EXPECT_TRUE(folders_.empty());
}

TEST_F(SelectFolder, MyDocumentsIsAnEmptyPageThatBackDismisses) {
  auto page = std::dynamic_pointer_cast<MyDocumentsViewController>(
      host_->viewControllerForURLWithQuery("vivuruza://MyDocumentsViewController", std::nullopt));
  ASSERT_NE(page, nullptr);
  root_->presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(page), false);
  EXPECT_EQ(page->title(), "我的文档");
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
  ASSERT_NE(page->searchBar, nullptr);
  auto back = page->navigationItem().leftBarButtonItem();
  ASSERT_NE(back, nullptr);
  // Presses the bar's own back button rather than calling a dismiss method, so the button's wiring
  // is covered too.
  EXPECT_TRUE(back->press());
  EXPECT_TRUE(pumpClock([&] { return root_->presentedViewController() == nullptr; }));
  EXPECT_TRUE(asked(".do").empty()) << "it asks the server nothing";
}

// With getDocumentInfo=0 the picker copies the cached package and passes on the copy's path with
// the document's id. The first pass starts with no file at the target and the second with an older
// one.
TEST_F(SelectFolder, WithoutDocumentInfoTheOpenerGetsACopyOfThePackage) {
  serve("/m/getShareDocumentListByUser.do",
        {{"status", 0},
         {"data", nlohmann::json::array({{{"document_id", "c1"}, {"title", "合同"}, {"download_name", "c1.zip"},
                                          {"download_url", server_.baseUrl() + "/files/c1.zip"},
                                          {"create_time", "2026-03-01 08:00:00.0"}}})}});
  ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile("c1.zip"), "package c1"));
  // The copy takes its name from the document's title and not from download_name: c1.zip in the
  // cache becomes 合同.zip in tmp.
  const auto copy = platform::Paths::homeFolder() / "tmp" / "合同.zip";
  std::vector<std::pair<std::string, std::string>> sent;
  for (int pass = 0; pass < 2; ++pass) {
    auto picker = host_->viewControllerForURLWithQuery(
        "vivuruza://SelectDocumentListViewController?openSelectType=2&getDocumentInfo=0", nlohmann::json::object());
    auto* list = dynamic_cast<SelectDocumentListViewController*>(picker.get());
    ASSERT_NE(list, nullptr);
    bool modelGiven = false;
    // Set only to show that it stays silent, since both callbacks are present and getDocumentInfo
    // decides which is used. It refers to a variable of this pass, and the wait for the picker to
    // close comes before that variable ends.
    list->setDocumentChosen([&](const nlohmann::json&) { modelGiven = true; });
    list->setTitleSent([&](const std::string& path, const std::string& id) { sent.emplace_back(path, id); });
    root_->presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), false);
    ASSERT_TRUE(pumpClock([&] { return list->tableView->numberOfRowsInSection(0) == 1; }));
    // The second time a file already stands where the copy goes (another
    // document's of the same title, say): it is replaced by this one's.
    if (pass == 1) {
      ASSERT_TRUE(platform::writeFileAtomically(copy, "older copy"));
    }
    list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, 0});
    EXPECT_FALSE(modelGiven);
    EXPECT_TRUE(pumpClock([&] { return root_->presentedViewController() == nullptr; }));
    // The first copy is checked and removed here. The second is left for the check after the loop,
    // which must find the package's bytes and not "older copy".
    if (pass == 0) {
      EXPECT_EQ(platform::readWholeFile(copy).value_or(""), "package c1");
      std::filesystem::remove(copy);
    }
  }
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::make_pair(copy.string(), std::string("c1")));
  EXPECT_EQ(platform::readWholeFile(copy).value_or(""), "package c1");
}

// A title is free text, so it can be too long for a file name or contain path separators. Each
// case picks one such document and checks where its copy went and what it is called.
TEST_F(SelectFolder, TheCopysNameIsMadeFromAnyTitleAndStaysInTheTmpFolder) {
  std::string longTitle;
  for (int i = 0; i < 100; ++i) longTitle += "季";  // 300 bytes: longer than a file name may be
  // The first title is too long, the second tries to climb two folders up, and the third has both
  // kinds of slash inside it.
  struct Case {
    std::string id, title;
  } cases[] = {{"n1", longTitle}, {"n2", "../../合同"}, {"n3", "a/b\\c"}};
  nlohmann::json docs = nlohmann::json::array();
  for (const Case& c : cases) {
    docs.push_back({{"document_id", c.id}, {"title", c.title}, {"download_name", c.id + ".zip"},
                    {"download_url", server_.baseUrl() + "/files/" + c.id + ".zip"},
                    {"create_time", "2026-03-01 08:00:00.0"}});
    // Each package holds its own id, so the comparison at the end also shows that the copy was
    // made from the right document.
    ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile(c.id + ".zip"), "package " + c.id));
  }
  serve("/m/getShareDocumentListByUser.do", {{"status", 0}, {"data", docs}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto picker = host_->viewControllerForURLWithQuery(
        "vivuruza://SelectDocumentListViewController?openSelectType=2&getDocumentInfo=0", nlohmann::json::object());
    auto* list = dynamic_cast<SelectDocumentListViewController*>(picker.get());
    ASSERT_NE(list, nullptr);
    std::string path, id;
    // Both values are copied out, because they are checked only after the picker has closed.
    list->setTitleSent([&](const std::string& p, const std::string& d) {
      path = p;
      id = d;
    });
    root_->presentViewController(SDKNavigationController::initWithRootViewController<QZNavigationController>(picker), false);
    ASSERT_TRUE(pumpClock([&] { return list->tableView->numberOfRowsInSection(0) == 3; }));
    int row = -1;
    for (int r = 0; r < 3; ++r) {
      auto cell = std::dynamic_pointer_cast<FileInfoCell>(list->tableView->cellForRowAtIndexPath({0, r}));
      // The picker shows the title in full, even the one of 300 bytes; only the copy's file name
      // is altered.
      if (cell && cell->fileNameLab->text == c.title) row = r;
    }
    ASSERT_GE(row, 0);
    list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, row});
    ASSERT_TRUE(pumpClock([&] { return root_->presentedViewController() == nullptr; }));
    EXPECT_EQ(id, c.id);
    const std::filesystem::path copy(path);
    // Compares the direct parent, so a title with slashes may neither leave tmp nor create a
    // folder below it.
    EXPECT_EQ(copy.parent_path(), platform::Paths::homeFolder() / "tmp");
    const std::string name = copy.filename().string();
    // 255 bytes is the usual limit for one file name, and the ending counts towards it: the long
    // title with ".zip" would take 304.
    EXPECT_LE(name.size(), 255u);
    // Shortening has to respect whole characters. 季 takes three bytes, so a cut after 251 bytes,
    // for example, would keep 83 of them and two stray bytes of the next.
    EXPECT_TRUE(platform::isValidUtf8(name));
    // The ending must survive the shortening, so the room for it has to come out of the title.
    EXPECT_EQ(copy.extension(), ".zip");
    EXPECT_EQ(platform::readWholeFile(copy).value_or(""), "package " + c.id);
    std::filesystem::remove(copy);
  }
}

}  // namespace
