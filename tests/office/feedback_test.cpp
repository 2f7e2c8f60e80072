// The feedback forms and the user's earlier feedback against the test
// portal: the checks as a table, the length limits counted in UTF-16
// units, what each form sends, the text kept until the server has taken
// it, and the replies under an entry.
#include "office/feedback_view_controller.h"
#include "office/my_feedback_view_controller.h"
#include "office_fixture.h"
#include "platform/ui/screen.h"
#include "support/time_zone.h"

namespace {

using officetest::OfficeFixture;

class Feedback : public OfficeFixture {
 protected:
  template <typename T>
  T* openForm(const std::string& name) {
    return open<T>("vivuruza://" + name, nlohmann::json{{"title", ""}});
  }
  // Types into the text view as a person does (the form may refuse it).
  static void typeText(FeedbackFormViewController& form, const std::string& text) {
    // Focus comes before the text, and it has a side effect the keyboard test relies on: typing
    // takes the focus away from the contact field, and the form then slides for the text view
    // instead.
    form.feedbackTextView->becomeFirstResponder();
    form.feedbackTextView->insertText(text);
  }
};

// checkInput gives back the warning to show, and an empty string when the input may be sent. The
// service form demands an address; the application form goes without one but still checks the
// shape of an address that was given.
TEST_F(Feedback, TheChecksRefuseBlankTextAndBadAddressesBeforeSending) {
  struct Case {
    const char* form;
    std::string text, email, warning;
  };
  const std::vector<Case> cases = {
      {"ServiceFeedbackViewController", "", "a@b.cn", "输入内容不可为空或全为空格"},
      {"ServiceFeedbackViewController", " \t ", "a@b.cn", "输入内容不可为空或全为空格"},
      {"ServiceFeedbackViewController", "好", "", "邮箱不能为空"},
      {"ServiceFeedbackViewController", "好", "a@b.c", "邮箱格式不正确"},
      {"ServiceFeedbackViewController", "好", "a@b.abcde", "邮箱格式不正确"},
      {"ServiceFeedbackViewController", "好", "a@b.cn", ""},
      {"FeedbackViewController", "好", "", ""},
      {"FeedbackViewController", "好", "a@b", "邮箱格式不正确"},
      {"FeedbackViewController", " ", "", "输入内容不可为空或全为空格"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " [" + c.text + "] [" + c.email + "]");
    // The forms are two classes, and a conditional expression needs one type for both branches.
    // Casting the first to the shared base lets the second convert to it; without the cast the
    // line would not compile.
    auto* form = std::string(c.form) == "FeedbackViewController"
                     ? static_cast<FeedbackFormViewController*>(openForm<FeedbackViewController>(c.form))
                     : openForm<ServiceFeedbackViewController>(c.form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->checkInput(c.text, c.email), c.warning);
    host_->popToRootViewControllerAnimated(false);
  }
  // Only letters, digits, ".", "@" and "_" can be typed into the address.
  auto* form = openForm<ServiceFeedbackViewController>("ServiceFeedbackViewController");
  ASSERT_NE(form, nullptr);
  for (const auto& [typed, taken] : std::vector<std::pair<std::string, bool>>{
           {"a", true}, {"@", true}, {"_", true}, {" ", false}, {"-", false}, {"+", false}, {"", true}}) {
    EXPECT_EQ(form->textFieldShouldChangeCharactersInRangeReplacementString(*form->contactTextField, {0, 0}, typed), taken)
        << "[" << typed << "]";
  }
  // A pasted megabyte is answered, not a crash.
  const std::string paste(1 << 20, 'a');
  EXPECT_TRUE(form->textFieldShouldChangeCharactersInRangeReplacementString(*form->contactTextField, {0, 0}, paste));
  EXPECT_EQ(form->checkInput("好", paste), "邮箱格式不正确");
}

TEST_F(Feedback, TheLimitCountsUtf16UnitsAndRefusesAPasteWhole) {
  struct Case {
    const char* form;
    size_t limit;
  };
  for (const Case& c : {Case{"ServiceFeedbackViewController", 500}, Case{"FeedbackViewController", 140}}) {
    SCOPED_TRACE(c.form);
    auto* form = std::string(c.form) == "FeedbackViewController"
                     ? static_cast<FeedbackFormViewController*>(openForm<FeedbackViewController>(c.form))
                     : openForm<ServiceFeedbackViewController>(c.form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->wordNumLabel->text, "0/" + std::to_string(c.limit));
    // Two units short of the limit, then a character of two units fits,
    // and nothing more does.
    std::string text;
    // For a limit of 500 this adds 498 characters of one unit each, and the emoji's surrogate pair
    // brings the count to exactly 500. Counted in UTF-8 bytes the same text would be 498 * 3 + 4 =
    // 1498, and counted in characters 499, so a wrong unit shows up in the label.
    for (size_t i = 0; i + 2 < c.limit; ++i) text += "字";
    typeText(*form, text);
    typeText(*form, "😀");
    EXPECT_EQ(form->wordNumLabel->text, std::to_string(c.limit) + "/" + std::to_string(c.limit));
    typeText(*form, "a");
    EXPECT_EQ(form->wordNumLabel->text, std::to_string(c.limit) + "/" + std::to_string(c.limit));
    // The text is full here. Three letters at an empty range would make it too long and are
    // refused as a whole, while the next line replaces one unit by nothing, which has to pass or a
    // full form could not be shortened.
    EXPECT_FALSE(form->textViewShouldChangeTextInRangeReplacementText(*form->feedbackTextView, {0, 0}, "abc"));
    EXPECT_TRUE(form->textViewShouldChangeTextInRangeReplacementText(*form->feedbackTextView, {0, 1}, ""));
    form->HiddenKeyBoard();
    host_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(Feedback, TheClearButtonEmptiesTheTextAndEndsEditing) {
  auto* form = openForm<ServiceFeedbackViewController>("ServiceFeedbackViewController");
  ASSERT_NE(form, nullptr);
  typeText(*form, "页面打不开");
  EXPECT_EQ(form->wordNumLabel->text, "5/500");
  EXPECT_TRUE(form->placeHolderLabel->hidden);
  ASSERT_TRUE(tap(*form->clearButton));
  EXPECT_EQ(form->feedbackTextView->text(), "");
  EXPECT_EQ(form->wordNumLabel->text, "0/500");
  EXPECT_FALSE(form->placeHolderLabel->hidden);
  // This button also gives up the focus, unlike the clear button inside the contact field, which
  // leaves the field in editing.
  EXPECT_FALSE(form->feedbackTextView->isFirstResponder());
}

TEST_F(Feedback, TheContactFieldsClearButtonShowsWhileEditingAndEmptiesIt) {
  for (const char* name : {"ServiceFeedbackViewController", "FeedbackViewController"}) {
    SCOPED_TRACE(name);
    auto* form = std::string(name) == "FeedbackViewController"
                     ? static_cast<FeedbackFormViewController*>(openForm<FeedbackViewController>(name))
                     : openForm<ServiceFeedbackViewController>(name);
    ASSERT_NE(form, nullptr);
    auto& field = *form->contactTextField;
    // Text alone does not bring out the button. It needs text and editing together, so it is
    // checked before the tap, after it, and again once the field is empty.
    field.setText("a@b.cn");
    EXPECT_FALSE(field.showsClearButton());
    ASSERT_TRUE(tap(field));
    ASSERT_TRUE(field.isEditing());
    ASSERT_TRUE(field.showsClearButton());
    // The button is reached by its position. Converting to a null view gives window coordinates,
    // which window_->tap expects; the rectangle in the field's own coordinates would hit another
    // place.
    platform::ui::Rect button = field.convertRectToView(field.clearButtonRect(), nullptr);
    ASSERT_TRUE(window_->tap({button.midX(), button.midY()}));
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(field.showsClearButton());
    EXPECT_TRUE(field.isEditing());
    host_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(Feedback, TheServiceFormSendsItsFactsAndKeepsTheTextUntilTheServerTakesIt) {
  // Has to be set before the form opens, because the form fills its contact field from the account
  // while opening.
  account().email = "zhangsan@tormi.cn";
  auto* form = openForm<ServiceFeedbackViewController>("ServiceFeedbackViewController");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->contactTextField->text(), "zhangsan@tormi.cn");
  EXPECT_EQ(form->deviceLabel->text.rfind("设备:", 0), 0u);
  typeText(*form, "服务大厅很好用");

  // Refused by the server: said so, and the text is still there.
  server_.setBehavior("add.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                              {{"status", 1}, {"msg", "服务繁忙"}}));
  // The same form is submitted three times without typing again, so the third request can only
  // carry the full text if both failures left it in place.
  form->submitFeedback();
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "服务繁忙");
  EXPECT_EQ(form->feedbackTextView->text(), "服务大厅很好用");
  // No connection: the same, with the form's own text.
  server_.setBehavior("add.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  form->submitFeedback();
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "反馈失败");
  EXPECT_EQ(form->feedbackTextView->text(), "服务大厅很好用");

  server_.clearBehaviors();
  form->submitFeedback();
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "反馈成功");
  EXPECT_EQ(form->feedbackTextView->text(), "");
  EXPECT_EQ(form->wordNumLabel->text, "0/500");
  const auto sent = requestsTo("add.html");
  // The dropped request counts as well: refused, dropped and accepted make three, and back() is
  // the accepted one.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(param(sent.back(), "employeeid"), "10001");
  EXPECT_EQ(param(sent.back(), "content"), "服务大厅很好用");
  EXPECT_EQ(param(sent.back(), "email"), "zhangsan@tormi.cn");
  EXPECT_EQ(param(sent.back(), "clienttype"), "0");
}

TEST_F(Feedback, OnAShortPhoneTheFieldBeingEditedSlidesAboveTheKeyboard) {
  // On a screen of 480 points the container's top goes to 102 - 186 = -84 for the contact field,
  // which puts the field at 102. For the text view it goes to 5 - 10 = -5 on the service form and
  // stays at 0 on the application form. At 568 points nothing has to move.
  struct Case {
    const char* form;
    double screenHeight;
    double contactTop, textTop;
  };
  // Where the container's top lies while the contact field, then the text
  // view, is being edited (the contact field lies 186 points down).
  const std::vector<Case> cases = {
      {"ServiceFeedbackViewController", 480, 102 - 186, 5 - 10},
      {"FeedbackViewController", 480, 102 - 186, 0},
      {"ServiceFeedbackViewController", 568, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.screenHeight));
    platform::ui::ScopedScreenSize screen({320, c.screenHeight});
    auto* form = std::string(c.form) == "FeedbackViewController"
                     ? static_cast<FeedbackFormViewController*>(openForm<FeedbackViewController>(c.form))
                     : openForm<ServiceFeedbackViewController>(c.form);
    ASSERT_NE(form, nullptr);
    auto top = [&] {
      // The slide is animated, so the clock runs a little past its length before the frame is
      // read. This also gives a form that must stay put the time to move wrongly.
      elapse(FeedbackFormViewController::kSlideSeconds + 0.1);
      return form->contentView->frame().origin.y;
    };
    form->contactTextField->becomeFirstResponder();
    EXPECT_EQ(top(), c.contactTop);
    // A tap on the form outside its fields brings it back.
    const auto blank = form->contentView->convertPointToView({5, 340}, nullptr);
    // The point was converted while the container was still raised. With the top at -84 it lies 84
    // points higher on the screen than at rest, so converting it before the slide would miss the
    // spot.
    window_->tap(blank);
    EXPECT_EQ(top(), 0);
    EXPECT_FALSE(form->contactTextField->isFirstResponder());
    form->contactTextField->becomeFirstResponder();
    // The focus passes from the contact field to the text view without the keyboard being
    // dismissed in between. The service form on 480 points must end at -5, not at -84 or at the
    // sum of the two.
    typeText(*form, "好");
    EXPECT_EQ(top(), c.textTop);
    form->HiddenKeyBoard();
    EXPECT_EQ(top(), 0);
    host_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(Feedback, TheSubmittingOverlayShowsWhileTheFeedbackIsOnItsWay) {
  // The short screen is needed for the last check: here the contact field raises the container by
  // 84 points, so a top of 0 at the end shows that submitting brought it back.
  platform::ui::ScopedScreenSize screen({320, 480});
  auto* form = openForm<ServiceFeedbackViewController>("ServiceFeedbackViewController");
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->progressHUD, nullptr);
  EXPECT_EQ(form->progressHUD->labelText, "正在提交");
  EXPECT_FALSE(form->progressHUD->isShown());
  typeText(*form, "好");
  form->contactTextField->setText("a@b.cn");
  form->contactTextField->becomeFirstResponder();
  form->submitFeedback();
  EXPECT_TRUE(form->progressHUD->isShown());
  ASSERT_TRUE(answered());
  EXPECT_FALSE(form->progressHUD->isShown());
  EXPECT_EQ(lastWarning(), "反馈成功");
  EXPECT_EQ(form->contentView->frame().origin.y, 0);
}

TEST_F(Feedback, TheApplicationFormNamesNoUserWhenSignedOutAndClosesOnSuccess) {
  auto* form = openForm<FeedbackViewController>("FeedbackViewController");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->contactTextField->text(), "");
  typeText(*form, "建议");
  form->submitFeedback();
  ASSERT_TRUE(answered());
  const auto sent = requestsTo("addfeedback.html");
  ASSERT_EQ(sent.size(), 1u);
  // The parameter has to be missing altogether. Counting it tells that apart from a parameter sent
  // with an empty value.
  EXPECT_EQ(sent[0].params.count("userid"), 0u);
  EXPECT_EQ(param(sent[0], "content"), "建议");
  EXPECT_EQ(lastWarning(), "反馈成功");
  // The service form stays open with an empty text after success; this one leaves the screen. The
  // pointer is only compared, since the popped form may be gone by now.
  EXPECT_NE(host_->topViewController(), form);
}

TEST_F(Feedback, EarlierFeedbackShowsItsRepliesInOrderAndGrowsByThem) {
  testsupport::ScopedTimeZone zone("Asia/Shanghai");
  // Has to be in place before the page opens, since the page asks for the list right away. The
  // second entry has neither a createTime nor replies.
  server_.setFixture("load.html",
                     {{"status", 0},
                      {"data",
                       {{{"id", "f1"}, {"content", "一"}, {"createTime", "2026-01-01 08:30:05.250"},
                         {"backList", {{{"content", "甲"}, {"createTime", "2026-01-02 09:00:00.000"}},
                                       {{"content", "乙"}, {"createTime", "bad"}}}}},
                        {{"id", "f2"}, {"content", "二"}, {"backList", nlohmann::json::array()}}}}});
  auto* page = open<MyFeedbackViewController>("vivuruza://MyFeedbackViewController", nlohmann::json{{"title", ""}});
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->progressHUD, nullptr);
  EXPECT_EQ(page->progressHUD->labelText, "正在获取");
  EXPECT_TRUE(page->progressHUD->isShown());
  ASSERT_TRUE(answered());
  EXPECT_FALSE(page->progressHUD->isShown());
  ASSERT_EQ(page->tableView->numberOfRowsInSection(0), 2);
  auto replied = std::dynamic_pointer_cast<MyFeedbackCell>(page->tableViewCellForRowAtIndexPath(*page->tableView, {0, 0}));
  ASSERT_NE(replied, nullptr);
  // The cell comes straight from the page and not out of the table's own layout, so it needs the
  // row's frame and a layout pass before its subviews can be measured.
  replied->setFrame(page->tableView->rectForRowAtIndexPath({0, 0}));
  replied->layoutIfNeeded();
  // The replies are the rows of the entry's own table, which does not scroll.
  ASSERT_EQ(replied->detailTableView->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(replied->detailTableView->scrollEnabled);
  EXPECT_DOUBLE_EQ(replied->detailTableView->frame().height(), replied->getFollowTableHeight());
  EXPECT_DOUBLE_EQ(replied->detailTableView->frame().maxY(), replied->bounds().height() - 18);
  auto first = std::dynamic_pointer_cast<FeedBackFollowCell>(replied->detailTableView->cellForRowAtIndexPath({0, 0}));
  auto second = std::dynamic_pointer_cast<FeedBackFollowCell>(replied->detailTableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->contentLabel->text, "回复：甲");
  EXPECT_EQ(first->timeLabel->text, "2026-01-02 09:00");
  EXPECT_EQ(second->contentLabel->text, "回复：乙");
  EXPECT_EQ(second->timeLabel->text, "");  // a time that does not read shows none
  // A line parts the replies: under the first, not under the last.
  EXPECT_FALSE(first->lineImageView->hidden);
  EXPECT_TRUE(second->lineImageView->hidden);
  first->layoutIfNeeded();
  const double h = first->bounds().height();
  EXPECT_DOUBLE_EQ(first->lineImageView->frame().maxY(), h - 1);
  EXPECT_DOUBLE_EQ(first->lineImageView->frame().width(), first->bounds().width() - 2);
  EXPECT_DOUBLE_EQ(first->timeLabel->frame().maxY(), h - 5);
  EXPECT_DOUBLE_EQ(first->contentLabel->frame().height(), h - 45);
  // Both entries have a text of one character, so the two rows differ by the replies alone: the
  // height of the reply table plus 18. The missing time of the second entry does not make its row
  // lower.
  const double withReplies = page->tableView->rectForRowAtIndexPath({0, 0}).height();
  const double without = page->tableView->rectForRowAtIndexPath({0, 1}).height();
  EXPECT_DOUBLE_EQ(withReplies - without, replied->getFollowTableHeight() + 18);
  auto plain = std::dynamic_pointer_cast<MyFeedbackCell>(page->tableViewCellForRowAtIndexPath(*page->tableView, {0, 1}));
  EXPECT_TRUE(plain->datetimeLabel->hidden);  // no time
  EXPECT_EQ(plain->separatorInset, (platform::ui::EdgeInsets{0, 0, 0, 0}));  // lines the whole width
}

TEST_F(Feedback, PullingDownAfterANewReplyRecomputesTheEntrysHeight) {
  auto answer = [](int replies) {
    nlohmann::json back = nlohmann::json::array();
    for (int i = 0; i < replies; ++i) back.push_back({{"content", "回复" + std::to_string(i)}, {"createTime", "2026-01-02 09:00:00.000"}});
    return nlohmann::json{{"status", 0}, {"data", {{{"id", "f1"}, {"content", "一"}, {"backList", back}}}}};
  };
  server_.setFixture("load.html", answer(0));
  auto* page = open<MyFeedbackViewController>("vivuruza://MyFeedbackViewController", nlohmann::json{{"title", ""}});
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(answered());
  ASSERT_EQ(page->tableView->numberOfRowsInSection(0), 1);
  const double before = page->tableView->rectForRowAtIndexPath({0, 0}).height();
  elapse(2);  // the header's "loaded" note goes
  server_.setFixture("load.html", answer(1));
  // Counted before the pull, so that the wait below ends at the new request and not at the one
  // from opening.
  const size_t asked = requestsTo("load.html").size();
  // A finger pulls the list down from its top and lets go.
  page->tableView->setContentOffset(page->tableView->minimumContentOffset(), false);
  page->tableView->beginDragging();
  for (int i = 0; i < 10; ++i) page->tableView->dragBy(0, 30);
  page->tableView->endDragging();
  ASSERT_TRUE(pumpClock([&] { return requestsTo("load.html").size() > asked; }));
  ASSERT_TRUE(answered());
  elapse(1);
  const double after = page->tableView->rectForRowAtIndexPath({0, 0}).height();
  auto cell = std::dynamic_pointer_cast<MyFeedbackCell>(page->tableViewCellForRowAtIndexPath(*page->tableView, {0, 0}));
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->followListDatas.size(), 1u);
  // A height kept from the first answer, which had no replies, would make this difference 0.
  EXPECT_DOUBLE_EQ(after - before, cell->getFollowTableHeight() + 18);
}

}  // namespace
