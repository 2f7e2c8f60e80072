// The profile card: what it shows by the employee's permission, its
// actions (chat, office phone, mobile call or text, mail, saving into the
// device's address book, the common contact star), and the chat it hands
// over.
#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

#include "Conv/chat_opener.h"
#include "util/StringUtil.h"
#include "platform/ui/image.h"
#include "FileAssistant/trevik_view_controller.h"
#include "imserver/commands.h"
#include "org/current_user_info_view_controller.h"
#include "org/my_cell.h"
#include "org/new_org_view_controller.h"
#include "org/user_info_view_controller.h"
#include "platform/notification_center.h"
#include "platform/contacts_store.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/mail_compose_view_controller.h"
#include "platform/ui/new_person_view_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/text_measurer.h"
#include <algorithm>
#include <cmath>
#include "platform/ui/navigation_controller.h"
#include "session/session_services.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/directory/directory_conn.h"
#include "store/records/emp.h"
#include "store/side/user_data_dao.h"
#include "support/screen_fixture.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace {

// Cases that need a plain card go through openCard. Those that need other employee data, or the
// road by which the card is opened, build the screen themselves.
class ProfileCard : public testsupport::ImScreenFixture {
 protected:
  void SetUp() override {
    conv::chatOpener();  // the one chat screen outlives every test
    ImScreenFixture::SetUp();
  }
  // Puts back the process-wide state a test may leave behind before the base fixture goes. The
  // loop taps the last button of the front panel until no panel is left, so a panel has to close
  // on that tap or the loop never ends. On the phone sheet that button is the cancel one, on the
  // overwrite question it is the one that writes.
  void TearDown() override {
    while (auto panel = ModalPanel::frontPanel()) panel->tapButtonAtIndex(panel->numberOfButtons() - 1);
    platform::ContactsStore::shared().reset();
    MailComposeViewController::reset();
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    // Observers are registered under the fixture's address and their handlers capture locals of
    // the test body by reference, so they must not outlive the test and be called by a later post.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ImScreenFixture::TearDown();
  }
  // A card for 张丽 with the contact details the test gives.
  std::shared_ptr<UserInfoViewController> openCard(int permission) {
    auto emp = OrvixDAO::getDatabase()->getEmpInfo("1002");
    emp->setEmp_mobile("13800000002");
    emp->setEmp_mail("alice@example.com");
    // Three numbers behind two different separators. The phone row's sheet offers the first two,
    // while the address book and the numbered dial button take the string whole.
    emp->setEmp_tel("021 5550;6000");
    emp->setTitleName("技术经理");
    emp->info_flag = true;  // no server round trip in these cases
    // A new model for the card, so that no setting from an earlier case is carried over. In these
    // tests 0 shows the details, 2 blanks part of them and 1 keeps the card from opening at all.
    emp->permission = std::make_shared<PermissionModel>();
    emp->permission->setPermission(permission);
    auto card = std::make_shared<UserInfoViewController>();
    // The employee is set before the card becomes the root screen, so the table has its data from
    // the first layout.
    card->setEmp(emp);
    showRoot(card);
    settle();
    return card;
  }
  // The bottom bar's button with that (localised) title.
  Button* barButton(UserInfoViewController& card, const std::string& key) {
    // A depth-first search: a view that is no button, or a button with another label, is searched
    // through its own subviews. It is a std::function because the lambda has to call itself by
    // name. The result is a plain pointer into the card's view tree, null when nothing matches,
    // and good only while that tree lives.
    std::function<Button*(View&)> find = [&](View& v) -> Button* {
      for (auto& sub : v.subviews()) {
        if (auto* b = dynamic_cast<Button*>(sub.get()); b && b->accessibilityLabel == util::ui::localized(key)) return b;
        if (Button* b = find(*sub)) return b;
      }
      return nullptr;
    };
    return find(*card.view());
  }
  // The card's save button pressed, what the address book says answered.
  bool pressSave(UserInfoViewController& card) {
    // False means either that the button is missing or that the tap was not taken, so callers
    // assert on it before they look at what the save did.
    Button* save = barButton(card, "personinfo_save_to_contacts");
    return save && tap(*save);
  }
  // Reads section 1, whose rows are 0 title, 1 department, 2 office phone, 3 mobile, 4 fax and 5
  // mail. The value label carries tag 2. A missing cell gives "?", which keeps it apart from a row
  // that is there but blanked to "".
  std::string valueOfRow(UserInfoViewController& card, int row) {
    auto cell = card.personTable().cellForRowAtIndexPath(IndexPath{1, row});
    return cell ? static_cast<Label*>(cell->contentView().viewWithTag(2))->text : "?";
  }
};

// Permission 2 blanks title, mobile and mail to empty strings and leaves the rows in place, while
// the department stays readable under both permissions.
TEST_F(ProfileCard, ShowsWhatThePermissionAllows) {
  struct Case {
    int permission;
    bool details;
  } cases[] = {{0, true}, {2 /* part of the profile hidden */, false}};
  for (const auto& c : cases) {
    auto card = openCard(c.permission);
    EXPECT_EQ(valueOfRow(*card, 1).find("研发部") != std::string::npos, true) << "the department always shows";
    EXPECT_EQ(valueOfRow(*card, 3), c.details ? "13800000002" : "") << c.permission;
    EXPECT_EQ(valueOfRow(*card, 5), c.details ? "alice@example.com" : "") << c.permission;
    EXPECT_EQ(valueOfRow(*card, 0), c.details ? "技术经理" : "") << c.permission;
    // The card blanks its own copy only.
    EXPECT_FALSE(OrvixDAO::getDatabase()->getEmpInfo("1002")->emp_name().empty());
  }
}

// The value rows grow with their laid-out text; the mobile and fax rows
// hold one number and stay one line high; the head row's name stops
// before the star with the sex icon right of it.
// The card shown is the screen whose person's presence is asked for; it
// stops being that once it leaves.
TEST_F(ProfileCard, TheShownCardIsTheScreenWhosePresenceIsAskedFor) {
  auto card = openCard(0);
  auto shown = StatusConn::getConn()->curViewController();
  // The card is cast up to its StatusViewSource base so that both sides are pointers to the same
  // base. A base can lie at another address than the whole object, so the addresses are compared
  // only after that cast.
  ASSERT_EQ(shown.get(), static_cast<StatusViewSource*>(card.get()));
  EXPECT_EQ(shown->statusView().kind, StatusView::Kind::UserInfo);
  EXPECT_EQ(shown->statusView().empId, 1002);
  // The hook is called directly and no screen is really left, so the check covers what the hook
  // itself does: it withdraws the card as the current presence screen.
  card->viewWillDisappear(false);
  EXPECT_EQ(StatusConn::getConn()->curViewController(), nullptr);
}

TEST_F(ProfileCard, RowsTakeTheHeightOfTheirLaidOutTexts) {
  // The expected heights come from the measurer in use, not from fixed numbers. If a line were
  // 17.9 points high, three lines would give ceil(53.7) + 10 = 64, while one line would give 28
  // and is raised to the minimum of 45.
  const double line = TextMeasurer::current().lineHeight(Font::systemFont(15));
  struct Case {
    const char* text;
    double width;
    double height;
  } sizes[] = {{"", 200, 45}, {"技术经理", -1, 45}, {"研发部\n技术部\n市场部", -1, std::ceil(3 * line) + 10}};
  for (const auto& c : sizes) {
    const auto size = UserInfoViewController::configCellSize(c.text);
    // A width of -1 in the table means the exact width is not checked, only that it stays within
    // 200. The empty text is the case with a fixed width, the full 200.
    if (c.width >= 0) {
      EXPECT_EQ(size.width, c.width) << c.text;
    }
    EXPECT_LE(size.width, 200) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
  }

  auto card = openCard(0);
  // This is the employee the card itself draws from, not a detached copy. Changes to it reach the
  // rows once refreshData has run.
  auto emp = card->emp();
  emp->setDeptName("研发部\n技术部\n市场部");
  // Sixty digits are far too long for one line of 200 points, so the mobile and fax heights of 45
  // below show that these rows ignore the length of their text.
  emp->setEmp_mobile(std::string(60, '1'));
  emp->setEmpFax(std::string(60, '2'));
  card->refreshData();
  auto& table = card->personTable();
  auto heightOf = [&](int row) { return card->tableViewHeightForRowAtIndexPath(table, IndexPath{1, row}); };
  EXPECT_EQ(heightOf(1), std::ceil(3 * line) + 10) << "three departments, three lines";
  EXPECT_EQ(heightOf(3), 45);
  EXPECT_EQ(heightOf(4), 45);
  auto dept = table.cellForRowAtIndexPath(IndexPath{1, 1});
  ASSERT_TRUE(dept);
  // The label has to grow along with its row. With a taller row alone, the second and third
  // department would still be cut off.
  EXPECT_EQ(dept->contentView().viewWithTag(2)->frame().height(), heightOf(1));
  auto fax = table.cellForRowAtIndexPath(IndexPath{1, 4});
  ASSERT_TRUE(fax);
  EXPECT_EQ(fax->contentView().viewWithTag(2)->frame(), Rect(77, 2, 200, 40));

  // The name is as wide as its text, at most 170.5 points, and the sex
  // icon follows it 2 points to the right.
  for (const std::string& n : {std::string(40, 'W'), std::string("王五")}) {
    emp->setEmp_name(n);
    card->refreshData();
    auto head = table.cellForRowAtIndexPath(IndexPath{0, 0});
    ASSERT_TRUE(head);
    View* name = head->contentView().viewWithTag(103);
    ASSERT_TRUE(name);
    // The width of the name on one line without any limit. If it were 36, the name would run from
    // 77 to 113 and the icon start at 115. Forty wide letters hit the cap instead: 77 + 170.5 =
    // 247.5, with the icon at 249.5.
    const double fitted = TextMeasurer::current().sizeOfLine(n, Font::boldSystemFont(18)).width;
    EXPECT_EQ(name->frame().minX(), 77);
    EXPECT_EQ(name->frame().width(), std::min(fitted, 170.5)) << n;
    View* sex = nullptr;
    for (const auto& sub : head->contentView().subviews()) {
      // The sex icon is recognised by its picture, whose name starts with "small_"; rfind with
      // position 0 is a starts-with test. The other pictures in the head row do not match.
      auto* picture = dynamic_cast<ImageView*>(sub.get());
      if (picture && picture->image && picture->image->name.rfind("small_", 0) == 0) sex = sub.get();
    }
    ASSERT_TRUE(sex);
    EXPECT_EQ(sex->frame().minX(), name->frame().maxX() + 2) << n;
  }
}

TEST_F(ProfileCard, PhoneMobileAndMailRowsActOnTheirValues) {
  auto card = openCard(0);
  // The list of opened addresses is compared as a whole further down, so it has to start empty.
  Application::shared().reset();
  // Two office numbers: a sheet offers both.
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 2}));
  auto sheet = ModalPanel::frontPanel();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"021", "5550", "取消"}));
  auto* drawn = dynamic_cast<ActionSheet*>(sheet.get());
  ASSERT_TRUE(drawn);
  ASSERT_TRUE(drawn->layerBackgroundColor.has_value()) << "the card colours its sheets";
  EXPECT_EQ(*drawn->layerBackgroundColor, Color::rgb255(235, 240, 244));
  // Button 1 is the second number, 5550. The title of the tapped button becomes the tel: address.
  sheet->tapButtonAtIndex(1);
  ASSERT_TRUE(UserInfoViewController::dialingWebView());
  EXPECT_EQ(UserInfoViewController::dialingWebView()->url(), "tel:5550");
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 3}));
  sheet = ModalPanel::frontPanel();
  ASSERT_TRUE(sheet);
  sheet->tapButtonAtIndex(1);  // a text message
  // The web view hands each call to the system.
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel:5550", "sms://13800000002"}));
  // The row is tapped again for a new sheet, since the choice of the text message used up the last
  // one. On the mobile sheet button 0 calls and button 1 writes a text.
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 3}));
  ModalPanel::frontPanel()->tapButtonAtIndex(0);  // a call
  EXPECT_EQ(UserInfoViewController::dialingWebView()->url(), "tel:13800000002");
  EXPECT_EQ(Application::shared().openedURLs().back(), "tel:13800000002");

  struct Split {
    const char* tel;
    const char* first;
    const char* second;
  } splits[] = {{"021 5550;6000", "021", "5550"}, {"021-5550", "021-5550", ""}, {"x123", "", ""},
                {"+86 10，8888", "+86", "10"}};
  for (const auto& s : splits) {
    // At most two numbers come back. A space, a semicolon and the full-width comma separate, a
    // hyphen does not: "021-5550" stays one number and leaves the second empty. "+86 10，8888"
    // gives "+86" and "10" and drops 8888, and "x123" gives nothing because of its letter.
    auto [a, b] = UserInfoViewController::splitHomeNumbers(s.tel);
    EXPECT_EQ(a, s.first) << s.tel;
    EXPECT_EQ(b, s.second) << s.tel;
  }
  struct Pure {
    const char* text;
    bool pure;
  } pures[] = {{"7", true}, {"+", true}, {"-", true}, {"-12", true}, {"", false}, {" ", false},
               {"1a", false}, {"（", false}, {"+-", false}};
  // A sign may lead the digits or stand alone, so "+" and "-" pass like "7" does. Empty text, a
  // blank, a letter after a digit and a second sign all fail.
  for (const auto& p : pures) EXPECT_EQ(UserInfoViewController::isPureInt(p.text), p.pure) << "'" << p.text << "'";
}

// Every card dials through one web view, never shown, until a card goes.
TEST_F(ProfileCard, CardsDialThroughOneSharedWebView) {
  Application::shared().reset();
  {
    // The card is never put on screen here. It is needed for its lifetime alone: the inner braces
    // end it, and with it the shared web view, before the last check.
    auto card = std::make_shared<UserInfoViewController>();
    UserInfoViewController::callNumber("021");
    WebView* first = UserInfoViewController::dialingWebView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->url(), "tel:021");
    EXPECT_EQ(first->frame(), (Rect{0, 0, 0, 0}));
    EXPECT_FALSE(first->superview()) << "never shown";
    UserInfoViewController::callNumber("5550");
    // The same pointer with a new address shows that a second call loads into the existing web
    // view and does not make another.
    EXPECT_EQ(UserInfoViewController::dialingWebView(), first);
    EXPECT_EQ(first->url(), "tel:5550");
  }
  EXPECT_FALSE(UserInfoViewController::dialingWebView()) << "let go with the card";
}

TEST_F(ProfileCard, NumberedDialButtonsAndTheTextMessageHandler) {
  auto card = openCard(0);
  Application::shared().reset();
  // A copy is edited and handed to the card, so the employee that openCard prepared keeps its own
  // numbers.
  auto emp = std::make_shared<Emp>(*card->emp());
  emp->setEmp_hometel("021 6000");
  emp->setEmp_emergencytel("110");
  card->setEmp(emp);
  struct Dial {
    const char* title;
    const char* address;
  } dials[] = {{"1", "tel:13800000002"}, {"2", "tel:021 5550;6000"}, {"3", "tel:021 6000"}, {"4", "tel:110"}};
  WebView* last = nullptr;
  for (const auto& d : dials) {
    // The button's title picks the number: "1" mobile, "2" office, "3" home, "4" emergency. The
    // office string is dialled whole here, separators included, unlike on the sheet of the phone
    // row.
    card->phoneActon(d.title);
    ASSERT_TRUE(card->buttonDialingWebView()) << d.title;
    EXPECT_EQ(card->buttonDialingWebView()->url(), d.address);
    // The earlier pointer is compared and never followed, as the card may have let that view go.
    // For the two addresses to be sure to differ, the old view has to live until the new one is
    // made.
    EXPECT_NE(card->buttonDialingWebView(), last) << "a new web view each time";
    last = card->buttonDialingWebView();
  }
  // The text message goes to the mobile number, which makes the fifth opened address after the
  // four calls.
  card->boxActon();
  EXPECT_EQ(Application::shared().openedURLs(),
            (std::vector<std::string>{"tel:13800000002", "tel:021 5550;6000", "tel:021 6000", "tel:110",
                                      "sms://13800000002"}));
  for (int sex : {0, 1}) {
    emp->emp_sex = sex;
    // The employee is set again after the change of sex, so the card picks its default picture
    // from the new value: 0 gives the female one, 1 the male one.
    card->setEmp(emp);
    auto logo = card->getDefaultLogo();
    ASSERT_TRUE(logo);
    EXPECT_NE(logo->name.find(sex == 0 ? "female" : "male"), std::string::npos) << logo->name;
    // "female" contains "male", so the check above would also accept the wrong picture for a man.
    // This one rules that out.
    if (sex != 0) {
      EXPECT_EQ(logo->name.find("female"), std::string::npos) << logo->name;
    }
  }
}

TEST_F(ProfileCard, TheMailRowShowsTheAddressAndDoesNothing) {
  auto card = openCard(0);
  MailComposeViewController::reset();
  // Composer present, account present, sending works: mail could be sent, so if the row opens
  // nothing it is the row's own doing and not a lack of mail on the system.
  MailComposeViewController::modes() = {true, true, false};
  auto cell = card->personTable().cellForRowAtIndexPath(IndexPath{1, 5});
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->contentView().viewWithTag(3)->hidden) << "no mail icon";
  // The tap itself is accepted. What counts is that afterwards the card is still on top and no
  // panel has come up.
  ASSERT_TRUE(tapRow(card->personTable(), IndexPath{1, 5}));
  settle();
  EXPECT_EQ(topScreen(), card.get());
  EXPECT_FALSE(ModalPanel::frontPanel());
}

TEST_F(ProfileCard, TheMailComposerOpensWhenTheSystemCanSendMail) {
  auto card = openCard(0);
  struct Case {
    const char* what;
    bool available, canSend, sendingFails;
    const char* alert;  // before the composer, or after sending
  } cases[] = {
      {"no composer on this system", false, true, false, "当前系统版本不支持应用内发送邮件功能"},
      {"no mail account", true, false, false, "用户没有设置邮箱账户"},
      {"sent", true, true, false, nullptr},
      {"sending failed", true, true, true, "发送失败,请检查邮箱"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the sent mails along with the modes, so the count below belongs to this case alone.
    MailComposeViewController::reset();
    MailComposeViewController::modes() = {c.available, c.canSend, c.sendingFails};
    // Called directly, since the mail row does not lead here. Without a composer or an account it
    // ends in an alert, and only with both does the composer come up.
    card->displayMailPicker();
    settle();
    auto* composer = dynamic_cast<MailComposeViewController*>(topScreen());
    EXPECT_EQ(composer != nullptr, c.available && c.canSend);
    if (composer) {
      EXPECT_EQ(composer->toRecipients(), (std::vector<std::string>{"alice@example.com"}));
      // The first right-hand button sends. The composer closes whether or not sending worked; a
      // failure shows in the alert over the card and in a sent list that stays empty.
      ASSERT_TRUE(composer->navigationItem().rightBarButtonItems.front()->press());
      settle();
      EXPECT_EQ(topScreen(), card.get());
      EXPECT_EQ(MailComposeViewController::sentMails().size(), c.sendingFails ? 0u : 1u);
    }
    auto alert = ModalPanel::frontPanel();
    // No alert and no expected text both become "" here. A null expected text must not reach the
    // comparison with a std::string.
    EXPECT_EQ(alert ? alert->message : "", c.alert ? c.alert : "");
    if (alert) alert->tapButtonAtIndex(0);
  }
}

TEST_F(ProfileCard, SaveToContactsByTheAddressBookPermission) {
  using platform::ContactsAuthorization;
  auto& book = platform::ContactsStore::shared();
  // Denied ends in the alert without asking. Undecided asks, but only if the address book can be
  // opened; a refusal then ends silently, and a grant stores the contact at once with no screen
  // between. Restricted takes the same road as authorised: the new contact screen opens and
  // nothing is stored until it is confirmed.
  struct Case {
    const char* what;
    ContactsAuthorization state;
    bool grants, canOpen;
    bool asks, newContactScreen, savedAtOnce, alert;
  } cases[] = {
      {"denied", ContactsAuthorization::Denied, true, true, false, false, false, true},
      {"not asked, refused", ContactsAuthorization::NotDetermined, false, true, true, false, false, false},
      {"not asked, no address book", ContactsAuthorization::NotDetermined, true, false, false, false, false, false},
      {"not asked, granted", ContactsAuthorization::NotDetermined, true, true, true, false, true, false},
      {"restricted", ContactsAuthorization::Restricted, true, true, false, true, false, false},
      {"authorised", ContactsAuthorization::Authorized, true, true, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The address book is one object for the whole process. Without the reset, the contact saved
    // in one case would meet the next as a duplicate, and the request and save counts would add
    // up.
    book.reset();
    book.setAuthorization(c.state);
    book.setGrantsOnRequest(c.grants);
    book.setCanOpen(c.canOpen);
    auto card = openCard(0);
    ASSERT_TRUE(pressSave(*card));
    // The access answer comes from the address book's own thread.
    if (c.savedAtOnce) {
      EXPECT_TRUE(pumpUntil([&] { return book.saveCount() == 1; })) << "waited for the contact after the grant";
    } else {
      // That something does not happen cannot be waited for. The condition is always false, so the
      // event loop runs its full 100 milliseconds and a late answer from the other thread gets the
      // chance to show itself.
      pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    EXPECT_EQ(book.accessRequests(), c.asks ? 1 : 0);
    auto alert = ModalPanel::frontPanel();
    EXPECT_EQ(alert != nullptr, c.alert);
    if (alert) {
      EXPECT_EQ(alert->title, StringUtil::getAppName());
      EXPECT_EQ(alert->message, util::ui::localized("personinfo_contact_permission"));
      alert->tapButtonAtIndex(0);
    }
    auto* screen = dynamic_cast<NewPersonViewController*>(topScreen());
    EXPECT_EQ(screen != nullptr, c.newContactScreen);
    if (screen) {
      const platform::DeviceContact& shown = screen->displayedPerson();
      // On the new contact screen the whole name stands in lastName. The save right after a grant
      // puts it in firstName with a single space as lastName, and overwriting puts it in firstName
      // and empties lastName.
      EXPECT_EQ(shown.lastName, "张丽");
      EXPECT_EQ(shown.firstName, "");
      EXPECT_EQ(shown.jobTitle, "技术经理");
      EXPECT_FALSE(shown.imageJpeg.empty());
      EXPECT_EQ(book.saveCount(), 0) << "stored only when the user confirms";
      ASSERT_TRUE(screen->navigationItem().rightBarButtonItems.front()->press());
      settle();
      EXPECT_EQ(topScreen(), card.get());
      ASSERT_EQ(book.contacts().size(), 1u);
      EXPECT_EQ(book.contacts()[0].lastName, "张丽");
    }
    if (c.savedAtOnce) {
      const auto contacts = book.contacts();
      ASSERT_EQ(contacts.size(), 1u);
      const auto& saved = contacts[0];
      EXPECT_EQ(saved.firstName, "张丽");
      EXPECT_EQ(saved.lastName, " ");
      EXPECT_EQ(saved.phones, (std::vector<std::pair<std::string, std::string>>{{"手机", "13800000002"},
                                                                              {"办公", "021 5550;6000"}}));
      EXPECT_EQ(saved.emails, (std::vector<std::pair<std::string, std::string>>{{"邮箱", "alice@example.com"}}));
      // After the write the success message is up by one second and gone one second later. The
      // clock is moved in two steps so that both states are seen.
      advance(std::chrono::seconds(1));
      auto& indicator = KRVLoadingView::currentIndicator();
      EXPECT_TRUE(indicator.isShowing());
      EXPECT_EQ(indicator.centerMsg() ? indicator.centerMsg()->text : "", "保存成功");
      advance(std::chrono::seconds(1));
      settle();
      EXPECT_FALSE(indicator.isShowing());
    }
    if (!c.newContactScreen && !c.savedAtOnce) {
      EXPECT_EQ(book.saveCount(), 0);
    }
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ProfileCard, AContactWithTheMobileIsOverwrittenOnlyWhenTheUserSaysSo) {
  auto& book = platform::ContactsStore::shared();
  book.setAuthorization(platform::ContactsAuthorization::Authorized);
  platform::DeviceContact first;
  first.firstName = "丽";
  first.lastName = "张";
  // The mobile is this contact's second phone, under a label of its own, so a search that looked
  // at the first phone alone would miss it.
  first.phones = {{"家庭", "010 1234"}, {"手机", "13800000002"}};
  first.emails = {{"私人", "li@home.example"}};
  first.addresses = {{"家", "长宁路 1 号", "200050"}};
  platform::DeviceContact second;
  second.firstName = "另一个";
  // A second contact with the same mobile. It shows that overwriting stops at the first match.
  second.phones = {{"手机", "13800000002"}};
  platform::DeviceContact other;
  other.firstName = "王强";
  other.phones = {{"手机", "13900000009"}};
  book.setContacts({first, second, other});
  auto card = openCard(0);
  ASSERT_TRUE(pressSave(*card));
  settle();
  auto alert = ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, util::ui::localized("personinfo_contact_already_exists"));
  EXPECT_EQ(alert->message, card->repeatMessage());
  // The message has one line per field, and the text before the first line break is the name line.
  EXPECT_EQ(alert->message.substr(0, alert->message.find('\n')),
            util::ui::localized("personInfo_name") + ":张丽");
  EXPECT_NE(alert->message.find(util::ui::localized("personInfo_tel") + ":021 5550;6000"), std::string::npos);
  // "No" keeps the address book as it is.
  alert->tapButtonAtIndex(0);
  // Three seconds is well past the half second after which a confirmed overwrite writes, so a
  // write started by mistake would have happened by now.
  advance(std::chrono::seconds(3));
  EXPECT_EQ(book.saveCount(), 0);
  EXPECT_FALSE(ModalPanel::frontPanel());

  ASSERT_TRUE(pressSave(*card));
  settle();
  alert = ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  alert->tapButtonAtIndex(1);
  auto& indicator = KRVLoadingView::currentIndicator();
  EXPECT_TRUE(indicator.isShowing());
  EXPECT_EQ(indicator.centerMsg() ? indicator.centerMsg()->text : "", util::ui::localized("personinfo_saving_user_info"));
  EXPECT_EQ(book.saveCount(), 0) << "written half a second later";
  // From the tap on: the saving message at once, the write at 0.5 seconds, the success message by
  // 1.5 and nothing left by 2.5. The checks below follow these steps, so a changed delay has to be
  // changed here too.
  advance(std::chrono::milliseconds(500));
  ASSERT_EQ(book.saveCount(), 1);
  const auto contacts = book.contacts();
  ASSERT_EQ(contacts.size(), 3u);
  // The first contact found takes the employee, its phones and mails
  // replaced as a whole; the others stay.
  EXPECT_EQ(contacts[0].firstName, "张丽");
  EXPECT_EQ(contacts[0].lastName, "");
  // The organisation field takes the employee code, not a company or department name.
  EXPECT_EQ(contacts[0].organization, card->emp()->empCode);
  EXPECT_EQ(contacts[0].phones, (std::vector<std::pair<std::string, std::string>>{{"手机", "13800000002"},
                                                                                 {"办公", "021 5550;6000"}}));
  EXPECT_EQ(contacts[0].emails, (std::vector<std::pair<std::string, std::string>>{{"邮箱", "alice@example.com"}}));
  // What the card does not write stays on the contact.
  ASSERT_EQ(contacts[0].addresses.size(), 1u);
  EXPECT_EQ(contacts[0].addresses[0].street, "长宁路 1 号");
  EXPECT_EQ(contacts[0].addresses[0].postalCode, "200050");
  EXPECT_EQ(contacts[1].firstName, "另一个");
  EXPECT_EQ(contacts[2].firstName, "王强");
  advance(std::chrono::seconds(1));
  EXPECT_EQ(indicator.centerMsg() ? indicator.centerMsg()->text : "", "保存成功");
  advance(std::chrono::seconds(1));
  settle();
  EXPECT_FALSE(indicator.isShowing());
}

TEST_F(ProfileCard, AnEmployeeWithoutAMobileRepeatsNoContact) {
  auto& book = platform::ContactsStore::shared();
  book.setAuthorization(platform::ContactsAuthorization::Authorized);
  platform::DeviceContact blank;
  blank.firstName = "空号";
  // An empty phone number on purpose. An employee without a mobile has the same empty text, and a
  // plain comparison would take the two for the same person and ask to overwrite.
  blank.phones = {{"手机", ""}};
  book.setContacts({blank});
  auto emp = OrvixDAO::getDatabase()->getEmpInfo("1002");
  emp->setEmp_mobile("");
  emp->setEmp_mail("");
  emp->setEmp_tel("021-5550");
  emp->info_flag = true;
  emp->permission = std::make_shared<PermissionModel>();
  auto card = std::make_shared<UserInfoViewController>();
  card->setEmp(emp);
  showRoot(card);
  settle();
  ASSERT_TRUE(pressSave(*card));
  settle();
  EXPECT_FALSE(ModalPanel::frontPanel()) << "no overwrite question";
  auto* screen = dynamic_cast<NewPersonViewController*>(topScreen());
  ASSERT_TRUE(screen);
  // An empty mobile makes no entry at all, so the office number is the only phone, and the same
  // holds for the empty mail.
  EXPECT_EQ(screen->displayedPerson().phones, (std::vector<std::pair<std::string, std::string>>{{"办公", "021-5550"}}));
  EXPECT_TRUE(screen->displayedPerson().emails.empty());
  // Cancelled: closed, nothing stored.
  ASSERT_TRUE(screen->navigationItem().leftBarButtonItems.front()->press());
  settle();
  EXPECT_EQ(topScreen(), card.get());
  EXPECT_EQ(book.saveCount(), 0);
}

TEST_F(ProfileCard, TheStarAddsAndRemovesACommonContactOnTheServersWord) {
  auto card = openCard(0);
  auto user = UserDataDAO::getDatabase();
  ASSERT_FALSE(user->isCommonEmp(1002));
  // Earlier requests stay in the server's list, so the press is measured as one more than before,
  // not as a total.
  const size_t before = received(imserver::cmd::kModifyUserData).size();
  card->addButtonPressed();
  // The press alone changes nothing in the local store. The entry appears once the server has
  // answered, hence the wait before the star is looked at.
  ASSERT_TRUE(pumpUntil([&] { return user->isCommonEmp(1002); }));
  EXPECT_EQ(received(imserver::cmd::kModifyUserData).size(), before + 1);
  settle();
  EXPECT_EQ(card->starView().accessibilityLabel, "addContact_click");
  // A panel may come up after adding. It is closed before the second press, which takes the
  // employee out again and leaves the store as the test found it.
  if (auto alert = ModalPanel::frontPanel()) alert->tapButtonAtIndex(0);
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !user->isCommonEmp(1002); }));
  settle();
  EXPECT_EQ(card->starView().accessibilityLabel, "addContact");
}

// The loading indicator is shared by every screen: a card leaves it to the
// screen it belongs to, whatever user-info or user-data answer passes by.
TEST_F(ProfileCard, AnswersMeantForAnotherScreenLeaveTheLoadingIndicatorUp) {
  auto card = openCard(0);
  auto& indicator = KRVLoadingView::currentIndicator();
  struct Notice {
    const char* name;
    int cmdId;
    int empId;
  } notices[] = {
      {"GETUSERINFO_NOTIFICATION", 25, 1003},  // another employee's details
      {"GETUSERINFO_NOTIFICATION", 26, 0},     // a request this card did not send
      {"UPDATE_USER_DATA_NOTIFICATION", 200, 0},
      {"UPDATE_USER_DATA_NOTIFICATION", 202, 0},
  };
  for (const auto& n : notices) {
    SCOPED_TRACE(std::string(n.name) + " " + std::to_string(n.cmdId));
    UserTipsUtil::showLoadingView("another screen waits");
    // The notice is posted straight to the observers with no request behind it, so the card has to
    // tell from the command and the employee id that the answer is not its own.
    session::postImNotification(n.name, n.cmdId, {{"EMP_ID", n.empId}});
    settle();
    EXPECT_TRUE(indicator.isShowing());
    // The next notice starts from a hidden indicator, so a result left over from this one cannot
    // pass for its own.
    indicator.hiddenForcibly(true);
  }
  // The card's own star answer takes it away.
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return UserDataDAO::getDatabase()->isCommonEmp(1002); }));
  settle();
  EXPECT_FALSE(indicator.isShowing());
  if (auto alert = ModalPanel::frontPanel()) alert->tapButtonAtIndex(0);
  card->addButtonPressed();
  ASSERT_TRUE(pumpUntil([&] { return !UserDataDAO::getDatabase()->isCommonEmp(1002); }));
  settle();
}

// The head picture opens the big one in the viewer; a head picture never
// stored opens nothing.
TEST_F(ProfileCard, TheHeadPictureOpensTheBigOneInTheViewer) {
  auto emp = OrvixDAO::getDatabase()->getEmpInfo("1002");
  emp->info_flag = true;
  emp->permission = std::make_shared<PermissionModel>();
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  // A stored big picture opens without the server. If only the small one is stored, the big one is
  // fetched first, and a failed fetch ends in the alert. With neither stored nothing happens, as
  // no head picture is known.
  struct Case {
    const char* name;
    bool big;
    bool small;       // the small head picture is stored
    bool served;      // the server has the big one
    bool opens;
    const char* alert;
  } cases[] = {
      {"no picture stored", false, false, false, false, nullptr},
      {"the big picture stored", true, false, false, true, nullptr},
      {"the small one stored, the big one fetched", false, true, true, true, nullptr},
      {"the small one stored, the big one not served", false, true, false, false, "userInfo_download_fail"},
  };
  const std::string picture = *Image::filled(Color::rgb255(1, 2, 3), Size{90, 120})->pngData();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string big = StringUtil::getBigLogoFilePathByAndLogo("1002", emp->emp_logo());
    const std::string small = StringUtil::getLogoFilePathByAndLogo("1002", emp->emp_logo());
    std::filesystem::create_directories(std::filesystem::path(big).parent_path());
    // Both files go first, since the case before may have written or downloaded them. Removing a
    // file that does not exist is no error here.
    std::filesystem::remove(big);
    std::filesystem::remove(small);
    if (c.big) std::ofstream(big, std::ios::binary) << picture;
    if (c.small) std::ofstream(small, std::ios::binary) << picture;
    servers().files().setAvatar(1002, c.served ? picture : std::string());
    auto card = std::make_shared<UserInfoViewController>();
    card->setEmp(emp);
    // The card is pushed over a plain root screen, so that popping to the root at the end of the
    // case takes both the card and the viewer away.
    navigation().pushViewController(card, false);
    settle();
    auto cell = card->personTable().cellForRowAtIndexPath(IndexPath{0, 0});
    ASSERT_TRUE(cell);
    View* portrait = nullptr;
    for (auto& sub : cell->contentView().subviews()) {
      if (sub->accessibilityLabel == "portrait") portrait = sub.get();
    }
    ASSERT_TRUE(portrait);
    ASSERT_TRUE(tap(*portrait));
    // A fetch ends with the viewer or the alert.
    if (c.small) {
      EXPECT_TRUE(pumpUntil([&] {
        return dynamic_cast<fileassistant::TrevikViewController*>(topScreen()) || ModalPanel::frontPanel();
      })) << "waited for the big picture's download";
    }
    settle();
    auto* viewer = dynamic_cast<fileassistant::TrevikViewController*>(topScreen());
    EXPECT_EQ(viewer != nullptr, c.opens);
    if (viewer) {
      EXPECT_EQ(card->preImageFullPath(), big);
      EXPECT_EQ(viewer->numberOfPhotos(), 1);
    }
    EXPECT_FALSE(KRVLoadingView::currentIndicator().isShowing());
    auto alert = ModalPanel::frontPanel();
    EXPECT_EQ(alert ? alert->message : "", c.alert ? util::ui::localized(c.alert) : "");
    if (alert) alert->tapButtonAtIndex(0);
    // A fetched picture is kept at the big picture's path, so the file is there if it was stored
    // beforehand or served. With the small one alone and nothing served, it must stay absent.
    EXPECT_EQ(std::filesystem::exists(big), c.big || c.served) << "a failed download writes no file";
    navigation().popToRootViewControllerAnimated(false);
    settle();
  }
}

TEST_F(ProfileCard, SendFromTheContactsTabHandsTheChatOver) {
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  settle();
  conv::OpenableChat* handed = nullptr;
  int leftSearch = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The chat arrives inside the notification. A plain pointer is enough to keep past the handler,
  // as the one chat screen lives on beyond the test.
  center.addObserver(this, kBackToContactViewFromNewChoose, [&](const platform::Notification& n) {
    if (auto* chat = conv::asChat(conv::handedOverChat(n).get())) handed = chat;
  });
  center.addObserver(this, kBackToContactViewFromNewOrg, [&](const platform::Notification&) { ++leftSearch; });
  NewOrgViewController::openUserInfoByIdAndCurController("1006", *tab);
  settle();
  auto* card = dynamic_cast<UserInfoViewController*>(topScreen());
  ASSERT_NE(card, nullptr);
  // Opening from the contacts tab sets this flag. The send button then hands the chat over by
  // notification and goes back to the tab, and the card does not push the chat itself.
  EXPECT_TRUE(card->isComeFromContactView);
  card->sendButtonPressed();
  settle();
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->convId(), "1006");
  EXPECT_EQ(handed->talkType(), 0);
  EXPECT_EQ(handed->titleStr(), "陈杰");
  EXPECT_EQ(leftSearch, 1);
  EXPECT_EQ(topScreen(), tab.get());
}

TEST_F(ProfileCard, AHiddenEmployeeShowsTheAlertOnEveryRoad) {
  auto screen = std::make_shared<ViewController>();
  showRoot(screen);
  auto records = session::directoryConn()->getEmpByEmpId(1004);  // 李芳
  ASSERT_FALSE(records.empty());
  // One employee can have several directory records, so the permission is set on every one of
  // them, whichever the opening code reads. The records are shared objects: the change is seen by
  // that code, and it has to be undone at the end for later tests.
  for (auto& r : records) {
    r->permission = std::make_shared<PermissionModel>();
    r->permission->setPermission(1);
  }
  NewOrgViewController::openUserInfoByIdAndCurController("1004", *screen);
  settle();
  EXPECT_EQ(topScreen(), screen.get());
  auto alert = ModalPanel::frontPanel();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "您没有权限查看李芳的资料");
  alert->tapButtonAtIndex(0);
  for (auto& r : records) r->permission = std::make_shared<PermissionModel>();
}

TEST_F(ProfileCard, TheOwnIdOpensTheOwnProfile) {
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  // The same entry point as for colleagues. It compares the id with the signed-in user's and opens
  // the own profile screen in place of the card.
  NewOrgViewController::openUserInfoByIdAndCurController(std::to_string(userId()), *tab);
  settle();
  auto* own = dynamic_cast<CurrentUserInfoViewController*>(topScreen());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->tagType(), 1);
  ASSERT_TRUE(own->emp());
  EXPECT_EQ(own->emp()->emp_name(), "演示用户");
  EXPECT_EQ(own->title(), "个人资料");
  auto row = own->personTable().cellForRowAtIndexPath(IndexPath{1, 0});
  ASSERT_TRUE(row);
  EXPECT_EQ(static_cast<Label*>(row->contentView().viewWithTag(2))->text, "工程师");
}

}  // namespace

namespace {

TEST_F(ProfileCard, TheOwnProfileMeasuresItsLongRowsAndItsBackButtonPops) {
  auto db = OrvixDAO::getDatabase();
  const std::string me = std::to_string(userId());
  // The values are written to the database before the screen opens, because the profile reads them
  // from there.
  db->updateUserHomeTel("010-5550123", me);
  db->updateUserMobile(std::string(40, '1'), me);
  // A post of many lines, past any fixed cap on the height.
  std::string post;
  for (int i = 0; i < 90; ++i) post += "Wwm ";
  db->updateUserPosition(post, me);
  db->updateUserMail("me@example.com", me);
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  NewOrgViewController::openUserInfoByIdAndCurController(me, *tab);
  settle();
  auto* own = dynamic_cast<CurrentUserInfoViewController*>(topScreen());
  ASSERT_NE(own, nullptr);
  auto& table = own->personTable();
  auto heightOf = [&](int row) { return own->tableViewHeightForRowAtIndexPath(table, IndexPath{1, row}); };
  auto valueOf = [&](int row) {
    // The cell is asked of the data source directly, not of the table, so a row is built even if
    // the very tall first row has pushed it out of view.
    auto cell = own->tableViewCellForRowAtIndexPath(table, IndexPath{1, row});
    return cell ? static_cast<Label*>(cell->contentView().viewWithTag(2))->text : std::string("?");
  };
  // The expected height is measured with the bold font, wrapped at 200 points; the height of 0
  // sets no limit, as the result of more than 300 shows.
  const double bold =
      TextMeasurer::current().boundingSize(post, Font::boldSystemFont(15), Size{200, 0}, LineBreakMode::WordWrap).height;
  // Makes sure the post really is long. With a short one the row check below would also pass under
  // a cap on the height.
  ASSERT_GT(bold, 300);
  EXPECT_EQ(heightOf(0), bold + 10);  // every line of the post, plus the margin
  EXPECT_EQ(heightOf(5), 45);         // a mail address of one line
  EXPECT_EQ(heightOf(3), 45);   // the mobile row keeps one line whatever its text
  EXPECT_EQ(heightOf(4), 45);
  EXPECT_EQ(valueOf(2), "010-5550123");  // the telephone row is the home number
  EXPECT_EQ(valueOf(3), std::string(40, '1'));

  ASSERT_FALSE(own->navigationItem().leftBarButtonItems.empty());
  ASSERT_TRUE(own->navigationItem().leftBarButtonItems.back()->press());
  settle();
  EXPECT_EQ(topScreen(), tab.get());
}

}  // namespace

namespace {

// The head row shows the name and the employee code; the card's own back
// button leads back to the screen that opened it.
TEST_F(ProfileCard, TheHeadRowAndTheBackButton) {
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  settle();
  NewOrgViewController::openUserInfoByIdAndCurController("1002", *tab);
  settle();
  auto* card = dynamic_cast<UserInfoViewController*>(topScreen());
  ASSERT_NE(card, nullptr);
  // The cast to the head row's own cell type gives access to its two labels and is null if the
  // table built another kind of cell.
  auto head = std::dynamic_pointer_cast<myCell>(card->personTable().cellForRowAtIndexPath(IndexPath{0, 0}));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->nameLable->text, "张丽");
  // Without this check, an employee with no code and an empty label would compare as equal below
  // and prove nothing.
  EXPECT_FALSE(card->emp()->empCode.empty());
  // Despite its name this label holds the employee code; the department has its own row in section
  // 1.
  EXPECT_EQ(head->deptLable->text, card->emp()->empCode);
  EXPECT_EQ(head->accessoryType, TableViewCellAccessoryType::None);

  ASSERT_FALSE(card->navigationItem().leftBarButtonItems.empty());
  // The back button is the last of the left-hand items, which matters if others stand before it.
  ASSERT_TRUE(card->navigationItem().leftBarButtonItems.back()->press());
  settle();
  EXPECT_EQ(topScreen(), tab.get());
}

}  // namespace
