// The contact card: its rows, the calls, the text message, the mail and
// saving to the device's contacts, all through the device stand-ins.
#include <gtest/gtest.h>

#include <cmath>

#include "office/addressbook/address_book_fixture.h"
#include "office/addressbook/a_book_detail_view_controller.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/new_person_view_controller.h"

namespace abooktest {
namespace {

using platform::ui::Application;

// Gives two ways to a card: openCard() walks through the browser and the server as a person would,
// while cardOf() builds it from JSON, for data that the server's fixtures need not hold.
class ABookDetailTest : public AddressBookFixture {
 protected:
  // The card of the person, opened from the organisation's page by a tap.
  std::shared_ptr<ABookDetailViewController> openCard(const std::string& org, const std::string& person) {
    root_ = openBrowser();
    if (!tapRow(*root_->listTable, {0, rowStarting(*root_->listTable, org)})) return nullptr;
    // The stack holds the base page, the browser and the organisation's level; the card makes it
    // four below.
    EXPECT_TRUE(waitFor([&] { return navigation().viewControllers().size() == 3; }));
    auto level = std::dynamic_pointer_cast<ABookViewController>(navigation().viewControllers().back());
    // The cast gives null if another kind of page came up, and this is tested before its table is
    // touched.
    if (!level || !tapRow(*level->listTable, {0, rowStarting(*level->listTable, person)})) return nullptr;
    EXPECT_TRUE(waitFor([&] { return navigation().viewControllers().size() == 4; }));
    return std::dynamic_pointer_cast<ABookDetailViewController>(navigation().viewControllers().back());
  }
  // A card made straight from a details answer.
  std::shared_ptr<ABookDetailViewController> cardOf(const nlohmann::json& details) {
    auto card = ABookDetailViewController::initWithParams(details);
    // The card becomes the root of the stack, so closing a composer on top of it must bring this
    // very card back.
    showRoot(card);
    return card;
  }
  void TearDown() override {
    // Released before the pops, so that the browser is destroyed as it leaves the stack and not
    // later, when the fixture's members go.
    root_.reset();
    while (navigation().viewControllers().size() > 1) navigation().popViewControllerAnimated(false);
    // A card made by cardOf() is itself the root and cannot be popped. Replacing it with a blank
    // page lets it go before the base class tears down.
    showRoot(std::make_shared<platform::ui::ViewController>());
    AddressBookFixture::TearDown();
  }
  // The button of the pop-up menu with the title.
  platform::ui::Button* menuButton(ABookDetailViewController& card, const std::string& title) {
    // There is no menu view while the menu is closed. The returned button belongs to the open
    // menu, so callers look it up again each time they open one.
    if (!card.popView()) return nullptr;
    for (const auto& v : card.popView()->subviews()) {
      auto* b = dynamic_cast<platform::ui::Button*>(v.get());
      if (b && b->currentTitle() == title) return b;
    }
    return nullptr;
  }
  // The first view below `in` (itself included) that matches.
  static platform::ui::View* find(platform::ui::View& in, const std::function<bool(platform::ui::View&)>& match) {
    // A depth-first search: a view is tried before its children, and the first match in that order
    // wins. It returns null when nothing below matches.
    if (match(in)) return &in;
    for (const auto& v : in.subviews()) {
      if (auto* found = find(*v, match)) return found;
    }
    return nullptr;
  }
  // Keeps the browser from openCard() alive for the test; stays null in tests that use cardOf().
  std::shared_ptr<ABookViewController> root_;
};

TEST_F(ABookDetailTest, CallingTheMobileAndTheOfficePhoneOpensTheDialler) {
  auto card = openCard("总部", "李明");
  ASSERT_TRUE(card);
  auto& table = *card->listDetailTable;
  // Row paths are section, then row: {0, 0} is the person's head row, {1, 0} the mail, {1, 1} the
  // mobile, {2, 0} the office phone, {2, 1} the fax and {2, 2} the address.
  EXPECT_EQ(rowText(table, {0, 0}), "李明 | liming | 总经理 | 总部");
  // The postal code shares the address row, set apart by four spaces.
  EXPECT_EQ(rowText(table, {2, 2}), "地址: | 北京市海淀区中关村大街1号    100080");
  // The mobile number opens a menu, as it can be called or texted. The office phone further down
  // has one use and is dialled at the first tap.
  ASSERT_TRUE(tapRow(table, {1, 1}));
  ASSERT_NE(menuButton(*card, "打电话"), nullptr);
  ASSERT_TRUE(tap(*menuButton(*card, "打电话")));
  EXPECT_EQ(card->popView(), nullptr);
  ASSERT_TRUE(tapRow(table, {2, 0}));
  // Both addresses in the order of the taps. The hyphen of the office number is kept.
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"tel://13800138000", "tel://010-66660001"}));
  // Fax and address take no action.
  ASSERT_TRUE(tapRow(table, {2, 1}));
  ASSERT_TRUE(tapRow(table, {2, 2}));
  // Still the two calls from before, so neither tap opened anything.
  EXPECT_EQ(Application::shared().openedURLs().size(), 2u);
  EXPECT_EQ(top(), card.get());
}

TEST_F(ABookDetailTest, TextingTheMobileGoesThroughTheComposerWhenTheDeviceHasOne) {
  auto card = openCard("总部", "李明");
  ASSERT_TRUE(card);
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 1}));
  ASSERT_TRUE(tap(*menuButton(*card, "发短信")));
  auto* composer = dynamic_cast<platform::ui::MessageComposeViewController*>(topScreen());
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->recipients(), std::vector<std::string>{"13800138000"});
  // Sending closes the composer, which is why the card is expected on top again after settle().
  composer->send();
  settle();
  EXPECT_EQ(topScreen(), card.get());
  ASSERT_EQ(platform::ui::MessageComposeViewController::sentMessages().size(), 1u);
  // Without a text-message service the button does nothing.
  platform::ui::MessageComposeViewController::modes().canSendText = false;
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 1}));
  ASSERT_TRUE(tap(*menuButton(*card, "发短信")));
  EXPECT_EQ(topScreen(), card.get());
  // A tap beside the menu closes it.
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 1}));
  ASSERT_NE(card->popView(), nullptr);
  // The area beside the menu has no title to search by, so it is found by its accessibility label.
  auto* mask = find(*card->view(), [](platform::ui::View& v) { return v.accessibilityLabel == "关闭菜单"; });
  ASSERT_NE(mask, nullptr);
  ASSERT_TRUE(tap(*mask));
  EXPECT_EQ(card->popView(), nullptr);
}

TEST_F(ABookDetailTest, MailGoesToTheComposerOrWithoutAnAccountToTheMailApplication) {
  auto card = cardOf({{"employeeName", "王芳"}, {"officeEmail", "wangfang@example.com"}});
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 0}));
  auto* composer = dynamic_cast<platform::ui::MailComposeViewController*>(topScreen());
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"wangfang@example.com"});
  composer->cancel();
  settle();
  EXPECT_EQ(topScreen(), card.get());
  // The choice between composer and mail application is made at each tap, so the same card takes
  // the other way now.
  platform::ui::MailComposeViewController::modes().canSendMail = false;
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 0}));
  // The body's space is written as %20, as an address cannot hold a bare space.
  EXPECT_EQ(Application::shared().openedURLs(),
            std::vector<std::string>{"mailto:wangfang@example.com?body=email%20body!"});
}

TEST_F(ABookDetailTest, AddressesFromServerTextKeepOnlyWhatTheirKindAllows) {
  // With the composer out of the way the mail also ends up as an opened address, so all three
  // results can be read from one list.
  platform::ui::MailComposeViewController::modes().canSendMail = false;
  auto card = cardOf({{"mobile", "138 0013 8000?sms&body=x"},
                      {"officeTel", "010-6666;ext=1/../x"},
                      {"officeEmail", "a@b.com?cc=evil@x.com&subject=y"}});
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 1}));
  ASSERT_TRUE(tap(*menuButton(*card, "打电话")));
  ASSERT_TRUE(tapRow(*card->listDetailTable, {2, 0}));
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 0}));
  // The mobile loses its spaces and all from the question mark on. In the office number the "ext="
  // goes, the semicolon and the 1 stay, and nothing after the slash is kept. The mail address ends
  // before its question mark, so the cc and subject from the text never reach the mail
  // application.
  EXPECT_EQ(Application::shared().openedURLs(),
            (std::vector<std::string>{"tel://13800138000", "tel://010-6666;1", "mailto:a@b.com?body=email%20body!"}));
}

// Numbers and addresses as people write them: an extension is dialled
// after a pause, a display name is no part of the address.
TEST(ABookAddresses, ExtensionsAndDisplayNamesAreReadAsPeopleWriteThem) {
  struct Case {
    const char* text;
    const char* number;
  };
  // Both extension marks, "转" and "ext", become a comma, which a dialler takes as a pause. Spaces
  // and brackets fall away, a leading plus stays, and where a slash or "、" separates two numbers
  // only the first is dialled.
  for (const Case& c : {Case{"010-66660001 转 8001", "010-66660001,8001"}, Case{"010-66660001 ext 8001", "010-66660001,8001"},
                        Case{"(010) 6666 0001", "01066660001"}, Case{"+86 138 0013 8000", "+8613800138000"},
                        Case{"010-66660001 / 010-66660002", "010-66660001"}, Case{"010-66660001、66660002", "010-66660001"},
                        Case{"138 0013 8000?sms&body=x", "13800138000"}}) {
    EXPECT_EQ(addressbook::dialableNumber(c.text), c.number) << c.text;
  }
  struct Mail {
    const char* text;
    const char* address;
  };
  // An address in angle brackets wins over the name before it; without brackets the text counts up
  // to a question mark.
  for (const Mail& m : {Mail{"张三 <zhangsan@example.com>", "zhangsan@example.com"},
                        Mail{"Zhang San <z.san@example.com>", "z.san@example.com"},
                        Mail{"a@b.com?cc=evil@x.com", "a@b.com"}, Mail{"a@b.com", "a@b.com"}}) {
    EXPECT_EQ(addressbook::mailAddress(m.text), m.address) << m.text;
  }
}

TEST_F(ABookDetailTest, EmptyContactRowsIgnoreTaps) {
  // Three ways of having no value: the mobile is null, the mail is an empty string and the office
  // phone is absent altogether. All must act alike.
  auto card = cardOf({{"employeeName", "赵雷"}, {"mobile", nullptr}, {"officeEmail", ""}});
  // tapRow() still has to succeed: the rows are there and take the tap, but it leads to no menu,
  // composer or address.
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 0}));
  ASSERT_TRUE(tapRow(*card->listDetailTable, {1, 1}));
  ASSERT_TRUE(tapRow(*card->listDetailTable, {2, 0}));
  EXPECT_EQ(card->popView(), nullptr);
  EXPECT_EQ(topScreen(), card.get());
  EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(ABookDetailTest, SavingCreatesTheDeviceContactWithWhatThePersonHas) {
  // The empty mobile, the null postal code and the absent mail each test that a missing value
  // makes no blank entry in the saved contact.
  auto zhao = cardOf({{"employeeName", "赵雷"}, {"jobName", "产品经理"}, {"orgName", "软件部"}, {"mobile", ""},
                      {"officeTel", "010-66660003"}, {"address", "上海市浦东新区"}, {"postCode", nullptr}});
  auto* save = dynamic_cast<platform::ui::Button*>(find(*zhao->listDetailTable, [](platform::ui::View& v) {
    auto* b = dynamic_cast<platform::ui::Button*>(&v);
    // The left side guards the right: for a view that is not a button the cast is null and the
    // title is never asked for.
    return b && b->currentTitle() == "存至通讯录";
  }));
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(tap(*save));
  auto* screen = dynamic_cast<platform::ui::NewPersonViewController*>(topScreen());
  ASSERT_NE(screen, nullptr);
  screen->done();
  settle();
  EXPECT_EQ(topScreen(), zhao.get());
  EXPECT_EQ(lastWarning(), "保存成功");
  const auto contacts = platform::ContactsStore::shared().contacts();
  // Stops the test here if nothing was saved, since the lines below index the first contact.
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0].firstName, "赵雷");
  EXPECT_EQ(contacts[0].jobTitle, "产品经理");
  EXPECT_EQ(contacts[0].organization, "软件部");
  // Only the office number is there, under "main". The empty mobile adds no second phone.
  EXPECT_EQ(contacts[0].phones, (std::vector<std::pair<std::string, std::string>>{{"main", "010-66660003"}}));
  EXPECT_TRUE(contacts[0].emails.empty());
  ASSERT_EQ(contacts[0].addresses.size(), 1u);
  EXPECT_EQ(contacts[0].addresses[0].street, "上海市浦东新区");
  // A null postal code becomes an empty string, and the address is saved all the same.
  EXPECT_EQ(contacts[0].addresses[0].postalCode, "");
  EXPECT_EQ(rowText(*zhao->listDetailTable, {2, 2}), "地址: | 上海市浦东新区");
}

TEST_F(ABookDetailTest, ThePictureReplacesThePlaceholderWhenItLoadsAndOnlyThen) {
  auto png = platform::ui::Image::filled(platform::ui::Color::rgb255(200, 30, 30), platform::ui::Size{50, 50}, 2)->pngData();
  ASSERT_TRUE(png);
  // The card builds the picture's address from the photo folder, the employee's number and ".jpg":
  // "/heads" and 10001 give this path. The bytes are PNG, so the picture is read by its content
  // and not by its ending.
  server.setFile("/heads/10001.jpg", *png);
  auto card = cardOf({{"employeeID", "10001"}, {"photo", server.baseUrl() + "/heads"}});
  // The picture may already be in when the card has shown (a quick server),
  // so the wait is for the loaded picture, not for a change of picture.
  ASSERT_TRUE(waitFor([&] {
    const auto& image = card->imageView->image;
    // The placeholder is known by its name; any other picture counts as the loaded one.
    return image && image->name != "member_placeholderImage";
  }));
  EXPECT_EQ(card->imageView->image->size(), (platform::ui::Size{50, 50}));
  // Saved, the contact takes the picture the card shows.
  auto* save = dynamic_cast<platform::ui::Button*>(find(*card->listDetailTable, [](platform::ui::View& v) {
    auto* b = dynamic_cast<platform::ui::Button*>(&v);
    return b && b->currentTitle() == "存至通讯录";
  }));
  ASSERT_NE(save, nullptr);
  ASSERT_TRUE(tap(*save));
  auto* screen = dynamic_cast<platform::ui::NewPersonViewController*>(topScreen());
  ASSERT_NE(screen, nullptr);
  // If the picture could not be turned into PNG, "?" takes its place, so a contact without a
  // picture cannot match by both sides being empty.
  EXPECT_EQ(screen->displayedPerson().imagePng, card->imageView->image->pngData().value_or("?"));
  EXPECT_FALSE(screen->displayedPerson().imagePng.empty());
  screen->cancel();
  settle();
  auto missing = cardOf({{"employeeID", "10002"}, {"photo", server.baseUrl() + "/heads"}});
  // The server has no file for this number. The wait makes sure the request was really made, and
  // settle() gives the failed answer time to arrive; without them the placeholder would prove
  // nothing.
  ASSERT_TRUE(waitFor([&] { return requestsTo("/heads/10002.jpg") == 1; }));
  settle();
  EXPECT_EQ(missing->imageView->image->name, "member_placeholderImage");
}

TEST_F(ABookDetailTest, LongTextsGrowTheFirstRowAndAnEmptyAddressKeepsItsRowLow) {
  struct Case {
    std::string name;
    bool grows;
  };
  // The names are 12 and 13 characters long, one on each side of the limit: the first still fits
  // the row's normal height, the 13th character makes it grow.
  for (const Case& c : std::vector<Case>{{"一二三四五六七八九十一二", false}, {"一二三四五六七八九十一二三", true}}) {
    auto card = cardOf({{"employeeName", c.name}, {"userName", "u"}, {"jobName", "j"}, {"orgName", "o"}});
    auto& table = *card->listDetailTable;
    // The height is asked of the table's delegate, which computes it, rather than measured on the
    // drawn row.
    const double first = table.delegate()->tableViewHeightForRowAtIndexPath(table, {0, 0});
    if (c.grows) {
      // The grown height is the sum of the four text heights plus 38, cut to a whole number. For
      // example, heights adding up to 80.6 would give 118.
      EXPECT_EQ(first, std::floor(card->nameSize + card->userNameSize + card->jobSize + card->orgSize + 38));
    } else {
      EXPECT_EQ(first, 103);
    }
    // With no address in the details, the row keeps a height of 44 and shows its label alone.
    EXPECT_EQ(table.delegate()->tableViewHeightForRowAtIndexPath(table, {2, 2}), 44);
    EXPECT_EQ(rowText(table, {2, 2}), "地址:");
  }
}

}  // namespace
}  // namespace abooktest
