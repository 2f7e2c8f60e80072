// Editing a profile field against the test portal: the field rules as a
// table, what a save sends (the whole contact record with the
// edited field), the account and the me page after it, a failed save, and
// the read-only person information page.
#include "Utils/controls/property_animation.h"
#include "office/office_me_info_cell.h"
#include "office/office_me_modify_info_view_controller.h"
#include "office/person_information_view_controller.h"
#include "shell/shell_texts.h"
#include "office_fixture.h"
#include "platform/notification_center.h"

namespace {

using officetest::OfficeFixture;

// Where the view lies among its siblings, back to front.
int view_index(const platform::ui::View& v) {
  // The view must already be in a superview, because the result is used at once without a check.
  // Siblings are compared by address, so an equal-looking view is not mistaken for this one.
  const auto& siblings = v.superview()->subviews();
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == &v) return static_cast<int>(i);
  }
  // Reached only when the superview does not list the view; a found view has an index of 0 or
  // more.
  return -1;
}

// Gives the account a known contact record before each test. The tests rely on these values as the
// text a page opens with, as the unedited fields of a save, and as the rows of the person
// information page.
class ProfileEdit : public OfficeFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, so the contact values below are written over whatever it
    // prepares.
    OfficeFixture::SetUp();
    account().email = "zhangsan@tormi.cn";
    account().mobile = "13800000000";
    account().tel = "010-12345678";
    // Left empty on purpose of the row height check: an empty fax row must still be 44 high.
    account().fax = "";
    account().address = "北京";
  }
  // Opens a new page through its address, with the tag choosing the field: 0 e-mail, 1 mobile, 3
  // telephone, 4 fax, 5 address. The cast page can be null, so each caller asserts on it before
  // use.
  OfficeMeModifyInfoViewController* openField(int tag) {
    return open<OfficeMeModifyInfoViewController>("vivuruza://OfficeMeModifyInfoViewController",
                                                  nlohmann::json{{"title", "编辑"}, {"tag", tag}});
  }
};

TEST_F(ProfileEdit, EachFieldTakesWhatItsRuleAllows) {
  struct Case {
    int tag;
    std::string text;
    // Whether Save is enabled after the check. This is separate from the message: an empty address
    // is not accepted, yet it shows no error, so both are listed.
    bool accepted;
    std::string message;
  };
  const std::vector<Case> cases = {
      {1, "13912345678", true, ""},
      {1, "23912345678", false, "手机号码输入不正确"},
      {1, "1391234567", false, "手机号码输入不正确"},
      {1, "+8613912345678", false, "手机号码输入不正确"},
      {3, "010-12345678", true, ""},
      {3, "0755-1234567", true, ""},
      {3, "01012345678", false, "座机号码输入不正确"},
      {3, "010-1234567", false, "座机号码输入不正确"},
      {4, "0755-12345678", false, "传真号码输入不正确"},
      {0, "a@b.com", true, ""},
      {0, "a@b.comcn", false, "邮箱格式输入不正确"},
      // No length caps of their own: a long address or e-mail is taken.
      {0, std::string(60, 'a') + "@b.com", true, ""},
      {5, std::string(300, 'a'), true, ""},
      {5, "   ", true, ""},
      {5, "", false, ""},
      // A huge paste breaks the rule without being read through.
      {0, std::string(50000, 'a') + "@b.com", false, "邮箱格式输入不正确"},
      {1, "1" + std::string(50000, '3'), false, "手机号码输入不正确"},
      {5, std::string(50000, 'a'), true, ""},
  };
  for (const Case& c : cases) {
    // The trace is cut to 80 bytes, so a failure in a 50000-character case does not flood the log.
    SCOPED_TRACE(std::to_string(c.tag) + " [" + c.text.substr(0, 80) + "]");
    auto* page = openField(c.tag);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->saveEnabled());  // the stored value is not checked on opening
    page->inputTextField->setText(c.text);
    // Return runs the check. Up to here the text has only been set, and Save is still in the state
    // it had on opening.
    page->textFieldShouldReturn(*page->inputTextField);
    EXPECT_EQ(page->saveEnabled(), c.accepted);
    // An empty expected message means the label must stay hidden, so this one line covers both the
    // shown and the unshown error.
    EXPECT_EQ(!page->errorMessageLabel->hidden, !c.message.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(page->errorMessageLabel->text, c.message);
    }
    // Waits out the time the error stays up, then the shrinking animation, with 0.1 s to spare. An
    // accepted text passes through the same wait and must not show a late error.
    elapse(OfficeMeModifyInfoViewController::kErrorShownSeconds + utils::PropertyAnimation::kBasicDefaultSeconds + 0.1);
    EXPECT_TRUE(page->errorMessageLabel->hidden);
    // Leaves the page so that the next case starts on a new one, where Save is disabled again and
    // no earlier error lingers.
    host_->popToRootViewControllerAnimated(false);
  }
  // A kind without a field never enables Save.
  auto* other = openField(2);
  ASSERT_NE(other, nullptr);
  other->inputTextField->setText("x");
  other->textFieldShouldReturn(*other->inputTextField);
  EXPECT_FALSE(other->saveEnabled());
  // Covers the whole table as well: checking a text, accepted or not, must never reach the server
  // without a save.
  EXPECT_EQ(requestsTo("updateprofile.html").size(), 0u);
}

TEST_F(ProfileEdit, TheTagIsReadAsAnIntegerAndAnOutOfRangeOneNamesNoKind) {
  struct Case {
    std::string tag;
    int kind;
  };
  // Leading digits count and the rest is dropped, so "3abc" is 3. An empty tag or one outside the
  // integer range gives -1. Cut to 32 bits, 4294967297 would become 1, the mobile field, and both
  // 4294967296 and its negative would become 0.
  const std::vector<Case> cases = {
      {"0", 0},  {"5", 5},           {"3abc", 3},           {"abc", 0},  // no digits read as 0
      {"", -1},  {"4294967296", -1}, {"4294967297", -1},    {"-4294967296", -1},
      {"99999999999999999999999", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(OfficeMeModifyInfoViewController::kindOfTag(c.tag), c.kind);
  }
  // 2^32 would wrap round onto the e-mail field.
  auto* page = open<OfficeMeModifyInfoViewController>("vivuruza://OfficeMeModifyInfoViewController",
                                                      nlohmann::json{{"title", "编辑"}, {"tag", "4294967296"}});
  ASSERT_NE(page, nullptr);
  // Had the tag become 0, the field would open with the account's stored e-mail instead of being
  // empty.
  EXPECT_EQ(page->inputTextField->text(), "");
  // This text passes the e-mail rule in the table above, so a disabled Save shows that the page
  // has no kind, not that the text was refused.
  page->inputTextField->setText("a@b.com");
  page->textFieldShouldReturn(*page->inputTextField);
  EXPECT_FALSE(page->saveEnabled());
}

TEST_F(ProfileEdit, EachKindHasItsKeyboardAndAClearButtonWhileEditing) {
  using platform::ui::KeyboardType;
  struct Case {
    int tag;
    KeyboardType keyboard;
    std::string typed;  // what its keyboard cannot type
  };
  const std::vector<Case> cases = {
      {0, KeyboardType::EmailAddress, ""},
      {1, KeyboardType::NumberPad, "-"},
      {3, KeyboardType::NumbersAndPunctuation, ""},
      {4, KeyboardType::NumbersAndPunctuation, ""},
      {5, KeyboardType::Default, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto* page = openField(c.tag);
    ASSERT_NE(page, nullptr);
    auto& field = *page->inputTextField;
    EXPECT_EQ(field.keyboardType, c.keyboard);
    field.setText("1");
    // The field holds text but is not being edited yet, and both are needed for the clear button.
    EXPECT_FALSE(field.showsClearButton());
    ASSERT_TRUE(tap(field));
    ASSERT_TRUE(field.isEditing());
    if (!c.typed.empty()) {
      // The number pad refuses the character and leaves the text alone; the "10" expected below
      // would otherwise read "1-0".
      EXPECT_FALSE(field.insertText(c.typed));
    }
    EXPECT_TRUE(field.insertText("0"));
    EXPECT_EQ(field.text(), "10");
    ASSERT_TRUE(field.showsClearButton());
    // The button's rectangle is in the field's own coordinates, while the window's tap takes
    // window coordinates. Converting to a null view gives the latter.
    platform::ui::Rect button = field.convertRectToView(field.clearButtonRect(), nullptr);
    ASSERT_TRUE(window_->tap({button.midX(), button.midY()}));
    EXPECT_EQ(field.text(), "");
    host_->popToRootViewControllerAnimated(false);
  }
}

TEST_F(ProfileEdit, ASaveSendsTheWholeRecordAndTheAccountTakesTheValue) {
  int reloads = 0;
  platform::NotificationCenter::defaultCenter().addObserver(this, "RefreshUserInfoData",
                                                            [&](const platform::Notification&) { ++reloads; });
  auto* page = openField(1);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->inputTextField->text(), "13800000000");
  // An invalid edit saved without Return sends nothing.
  page->inputTextField->setText("123");
  // Save runs the field's check itself, so skipping Return does not let a bad number through.
  page->save();
  EXPECT_EQ(page->errorMessageLabel->text, "手机号码输入不正确");
  EXPECT_EQ(requestsTo("updateprofile.html").size(), 0u);

  // A refused save keeps the page, the text and the account.
  server_.setBehavior("updateprofile.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                                        {{"status", 1}, {"msg", "no"}}));
  page->inputTextField->setText("13912345678");
  page->save();
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "保存失败");
  EXPECT_EQ(account().mobile, std::optional<std::string>("13800000000"));
  EXPECT_EQ(host_->topViewController(), page);

  server_.clearBehaviors();
  // The text is not typed again: the value that arrives below is the one the page kept after the
  // refusal.
  page->save();
  ASSERT_TRUE(answered());
  EXPECT_EQ(lastWarning(), "保存成功");
  EXPECT_EQ(account().mobile, std::optional<std::string>("13912345678"));
  // Three saves were made, but only the last one succeeded, so the notification must have been
  // posted exactly once.
  EXPECT_EQ(reloads, 1);
  // The page has been closed by now, so its pointer is only compared, not followed.
  EXPECT_NE(host_->topViewController(), page);
  const auto sent = requestsTo("updateprofile.html");
  // The refused save and the accepted one. The invalid number was stopped on the page and is not
  // among them.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent.back().method, "POST");
  // The last request is the accepted save. Only the mobile number was edited; the other fields
  // must still go out with the account's values, each under the exact parameter name checked here.
  EXPECT_EQ(param(sent.back(), "userid"), "10001");
  EXPECT_EQ(param(sent.back(), "nick"), "张三");
  EXPECT_EQ(param(sent.back(), "mobile"), "13912345678");
  EXPECT_EQ(param(sent.back(), "Mail"), "zhangsan@tormi.cn");
  EXPECT_EQ(param(sent.back(), "telphone"), "010-12345678");
  EXPECT_EQ(param(sent.back(), "address"), "北京");
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ProfileEdit, TheErrorGrowsAndDropsBelowTheFieldThenShrinksBehindIt) {
  auto* page = openField(1);
  ASSERT_NE(page, nullptr);
  // A tap on the field edits it; a tap beside it checks the text.
  ASSERT_TRUE(tap(*page->inputTextField));
  EXPECT_TRUE(page->inputTextField->isFirstResponder());
  auto& label = *page->errorMessageLabel;
  const auto& field = *page->inputTextField;
  // At rest it sits small behind the field, centred on it.
  EXPECT_LT(view_index(label), view_index(field));
  EXPECT_DOUBLE_EQ(label.transform.a, OfficeMeModifyInfoViewController::kErrorHiddenScale);
  EXPECT_DOUBLE_EQ(label.center().y, field.center().y);
  page->inputTextField->setText("123");
  page->textFieldShouldReturn(*page->inputTextField);
  EXPECT_EQ(label.alpha, 1);
  EXPECT_NE(utils::animationForKey(label, "labelScaleAnimation"), nullptr);
  EXPECT_NE(utils::animationForKey(label, "layerPositionAnimation"), nullptr);
  // The springs overshoot on their way and come to rest at full size,
  // below the field.
  double largest = 0;
  // Twenty steps of 0.05 s make one second. The largest scale is sampled on the way, because the
  // overshoot is gone once the spring has settled.
  for (int i = 0; i < 20; ++i) {
    elapse(0.05);
    largest = std::max(largest, label.transform.a);
  }
  EXPECT_GT(largest, 1.0);
  EXPECT_NEAR(label.transform.a, 1, 0.01);
  // The label comes to rest with its centre one fitted field height below the field's centre.
  EXPECT_NEAR(label.center().y, field.center().y + field.sizeThatFits({0, 0}).height, 0.5);
  EXPECT_FALSE(label.hidden);
  // One second of the shown time has already passed in the loop. Waiting for the rest plus 0.05 s
  // lands just after the shrinking starts, while its animation can still be found under its key.
  elapse(OfficeMeModifyInfoViewController::kErrorShownSeconds - 1.0 + 0.05);
  EXPECT_NE(utils::animationForKey(label, "layerScaleAnimation"), nullptr);
  elapse(utils::PropertyAnimation::kBasicDefaultSeconds + 0.1);
  EXPECT_DOUBLE_EQ(label.transform.a, OfficeMeModifyInfoViewController::kErrorHiddenScale);
  EXPECT_DOUBLE_EQ(label.center().y, field.center().y);
  // The label is hidden only after it is back at its small scale behind the field, so the next
  // error starts from the same place.
  EXPECT_TRUE(label.hidden);
}

TEST_F(ProfileEdit, ASaveShowsTheSubmittingOverlayUntilTheAnswer) {
  auto* page = openField(5);
  ASSERT_NE(page, nullptr);
  // A saved value closes the page; the test holds it to look at it afterwards.
  const auto kept = page->shared_from_this();
  ASSERT_NE(page->progressHUD, nullptr);
  EXPECT_FALSE(page->progressHUD->isShown());
  EXPECT_EQ(page->progressHUD->labelText, "正在提交");
  // The refusal comes first because it leaves the page open; the accepted save closes it and has
  // to be the last round.
  for (bool fails : {true, false}) {
    if (fails) {
      server_.setBehavior("updateprofile.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                                            {{"status", 1}, {"msg", "no"}}));
    } else {
      server_.clearBehaviors();
    }
    page->inputTextField->setText("上海");
    page->textFieldShouldReturn(*page->inputTextField);
    page->save();
    // Looked at before waiting for the answer, as the overlay is up only between the two.
    EXPECT_TRUE(page->progressHUD->isShown());
    ASSERT_TRUE(answered());
    EXPECT_FALSE(page->progressHUD->isShown());
    EXPECT_EQ(lastWarning(), fails ? "保存失败" : "保存成功");
  }
}

TEST_F(ProfileEdit, ThePersonInformationPageShowsTheProfileAndGrowsWithAWrappingValue) {
  auto* page = open<PersonInformationViewController>("vivuruza://PersonInformationViewController");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->valueOfRow(1), "张三");
  EXPECT_EQ(page->valueOfRow(10), "北京");
  EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(*page->tableView, {0, 10}), 44);
  EXPECT_EQ(page->tableViewHeightForRowAtIndexPath(*page->tableView, {0, 9}), 44);  // empty fax
  // Each row names its field and shows the value beside it; the value of a
  // wrapping address takes the lines it needs.
  auto row = [&](int r) {
    page->tableView->layoutIfNeeded();
    page->tableView->scrollToRowAtIndexPath({0, r}, platform::ui::TableViewScrollPosition::Middle, false);
    auto cell = std::dynamic_pointer_cast<OfficeMeInfoCell>(page->tableView->cellForRowAtIndexPath({0, r}));
    if (cell) cell->layoutIfNeeded();
    return cell;
  };
  auto name = row(1);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->titleLabel->text, shell::localizedText("Name"));
  EXPECT_EQ(name->subTitleLabel->text, "张三");
  EXPECT_TRUE(name->accessory->hidden);
  EXPECT_LE(name->titleLabel->frame().maxX(), name->subTitleLabel->frame().minX());
  account().address = std::string(120, 'w');
  // The height follows the account at once, even before the table is reloaded. The shown rows are
  // refreshed only by the reload below, so it must come before the address row is fetched.
  const double tall = page->tableViewHeightForRowAtIndexPath(*page->tableView, {0, 10});
  // A single-line row is 44 high, so the wrapped address must take more than 70.
  EXPECT_GT(tall, 44 + 26);
  page->tableView->reloadData();
  auto address = row(10);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->subTitleLabel->text, std::string(120, 'w'));
  EXPECT_GT(address->subTitleLabel->frame().height(), 2 * name->subTitleLabel->frame().height());
  auto* shownTitle = dynamic_cast<platform::ui::Label*>(page->navigationItem().titleView.get());
  ASSERT_NE(shownTitle, nullptr);
  EXPECT_EQ(shownTitle->text, shell::localizedText("Person Info"));
}

}  // namespace
