// The user's own signature: saved on the server and then stored here; a
// value past 46 length units is refused with a message and never sent cut;
// a refusal leaves the stored value alone.
#include <gtest/gtest.h>

#include "imserver/commands.h"
#include "org/modify_own_field_view_controller.h"
#include "org/modify_signature_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "support/screen_fixture.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Drives the edit screens for the user's signature, position, mail address and telephone numbers
// the way a user would: a fresh root is shown, the screen is pushed over it, a value goes into its
// field and the confirm button is pressed. What happened is then read from three places: the
// record of employee 1001 in the database, the change requests that reached the test server, and
// the screen or alert in front. A return to the root means the value was taken. An alert, or no
// move at all, means it was not, and then the stored value must be the one read before.
class OwnFields : public testsupport::ImScreenFixture {
 protected:
  // The fixture gives up its own hold on the root screen before the base class takes the rest
  // down.
  void TearDown() override {
    signatureRoot.reset();
    ImScreenFixture::TearDown();
  }
  // Reads the record afresh on each call, so a comparison sees what was really saved and not what
  // the screen still holds. Employee 1001 must exist, since the record is used without a null
  // check.
  std::string storedSignature() { return OrvixDAO::getDatabase()->getEmpInfo("1001")->signature(); }
  // The signature screen with the stored signature, pushed over `signatureRoot`.
  std::shared_ptr<modifySignatureViewController> openSignature() {
    // Kept in the member because the tests recognise a finished save by topScreen() being this
    // very object. Each call makes a new root, so one case can't mistake the screen of the case
    // before for its own.
    signatureRoot = std::make_shared<ViewController>();
    showRoot(signatureRoot);
    auto screen = std::make_shared<modifySignatureViewController>();
    screen->setOldSignature(storedSignature());
    navigation().pushViewController(screen, false);
    settle();
    return screen;
  }
  std::shared_ptr<ViewController> signatureRoot;
};

// Joins n copies of a piece; zero or less gives an empty string. n counts pieces, not length: 15
// copies of a Chinese character are 45 units, because each one takes three bytes in UTF-8.
std::string repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

TEST_F(OwnFields, ASignatureIsSavedOnlyWhenItFitsAndTheServerTakesIt) {
  // The values stand on both sides of the limit of 46: 15 × 3 + 1 = 46 and 46 × 1 = 46 pass, while
  // 16 × 3 = 48 and 47 × 1 = 47 don't. In the last row 44 + 3 = 47, so a character that begins
  // inside the limit but ends past it is refused too.
  struct Case {
    std::string value;
    bool sent;
  } cases[] = {{repeat("签", 15) + "a", true},  // 46 units
               {repeat("a", 46), true},
               {repeat("签", 16), false},  // 48 units
               {repeat("a", 47), false},
               {repeat("a", 44) + "签", false}};  // 47 units
  for (const auto& c : cases) {
    auto screen = openSignature();
    EXPECT_EQ(screen->title(), "修改签名");
    EXPECT_EQ(screen->inputField().placeholder, "最多可输入15个字");
    // Read anew for each case, since the accepted ones change it: the three refused rows must
    // leave the 46 letters stored by the second row.
    const std::string before = storedSignature();
    // The server's list also holds the requests of earlier cases, so a case is judged by the
    // growth from this count: one more when sent, none when refused.
    const size_t requests = received(imserver::cmd::kModifyInfo).size();
    ASSERT_TRUE(tap(screen->inputField()));
    // Typing adds to the text in the field. With a 46 unit signature from the first row still
    // there, the 46 letters of the second would make 92 and be refused for the wrong reason.
    ASSERT_TRUE(screen->inputField().clearText());
    ASSERT_TRUE(type(c.value));
    screen->addButtonPressed();
    if (c.sent) {
      // The answer arrives while the loop is pumped, so the return to the root has to be awaited
      // before the store and the request are looked at.
      ASSERT_TRUE(pumpUntil([&] { return topScreen() == signatureRoot.get(); })) << c.value;
      EXPECT_EQ(storedSignature(), c.value);
      auto sent = received(imserver::cmd::kModifyInfo);
      ASSERT_EQ(sent.size(), requests + 1);
      // The default 0 makes a request without a field type fail the comparison instead of
      // throwing.
      EXPECT_EQ(sent.back().fields.value("fieldType", 0), 8);
      EXPECT_EQ(sent.back().fields.value("value", std::string()), c.value);
    } else {
      // The length check is done on the device, so settling is enough here and no server answer is
      // awaited.
      settle();
      auto alert = ModalPanel::frontPanel();
      ASSERT_TRUE(alert) << c.value;
      EXPECT_EQ(alert->message, util::ui::localized("sign_too_long"));
      alert->tapButtonAtIndex(0);
      EXPECT_EQ(received(imserver::cmd::kModifyInfo).size(), requests);
      EXPECT_EQ(storedSignature(), before);
      screen->backButtonPressed();
      settle();
    }
  }
}

// Only the change request's own answers end the wait: a refusal tells the
// user, a timeout too, and neither stores the new signature; an acceptance
// that comes after the timeout, while the screen is still shown, is
// stored like a timely one.
TEST_F(OwnFields, ASignatureRefusedOrTimedOutIsStoredOnlyOnceTheServerTakesIt) {
  // One screen serves the whole test, so the stray, late and repeated notices all meet an instance
  // that has already been through the earlier steps.
  auto screen = openSignature();
  const std::string before = storedSignature();
  // Sets the text without the keyboard and presses confirm. It doesn't wait for the outcome,
  // because each caller expects a different one and pumps for it.
  auto save = [&](const std::string& value) {
    screen->inputField().setText(value);
    screen->addButtonPressed();
    settle();
  };
  im().refuseModifyField(modifySignatureViewController::kSignatureField);
  save("refused");
  ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(ModalPanel::frontPanel()->message, "修改失败");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_EQ(storedSignature(), before);
  // A second answer of the refused request changes nothing.
  session::postImNotification("MODIFYUSER_NOTIFICATION", 15);
  settle();
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_EQ(storedSignature(), before);

  // From here the server takes the request but doesn't reply, which leaves the request's own
  // deadline as the way to an alert.
  im().silence(imserver::cmd::kModifyInfo);
  save("no answer");
  // Other notices of the same names pass by.
  session::postImNotification("MODIFYUSER_NOTIFICATION", 3);
  // The name of a notice isn't enough to end the wait; its number has to match as well. A screen
  // that went by the name alone would show an alert or leave at this point.
  session::postImNotification("TIMEOUT_NOTIFICATION", 7);
  settle();
  EXPECT_FALSE(ModalPanel::frontPanel());
  EXPECT_EQ(topScreen(), screen.get());
  // The request's deadline passes.
  ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(ModalPanel::frontPanel()->message, "通讯超时");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_EQ(storedSignature(), before);
  // The text has to survive the timeout, as it is the value stored when the acceptance comes after
  // all.
  EXPECT_EQ(screen->inputField().text(), "no answer");
  // The server's acceptance comes late: stored, and the screen goes.
  session::postImNotification("MODIFYUSER_NOTIFICATION", 15);
  ASSERT_TRUE(pumpUntil([&] { return topScreen() == signatureRoot.get(); }));
  EXPECT_EQ(storedSignature(), "no answer");
  im().silence(imserver::cmd::kModifyInfo, false);
}

}  // namespace

// --- position, e-mail address and telephone numbers ---

namespace {

// One row of the table for the save test. A nonzero field does double duty: it says that the save
// must succeed and which field type the request must carry. The alert text counts just for rows
// with 0, and stored picks the matching value out of an employee record.
struct FieldCase {
  const char* name;
  // A function and not a finished screen, so that each pass gets an instance of its own and the
  // telephone rows can bind their type.
  std::function<std::shared_ptr<modifyOwnFieldViewController>()> make;
  std::string value;
  int field;          // 0: refused on save
  std::string alert;  // the refusal's title or message
  std::function<std::string(const Emp&)> stored;
};

// Hands the screen out as its base class, through which the loops reach the field and both buttons
// without knowing which screen they have.
std::shared_ptr<modifyOwnFieldViewController> position() { return std::make_shared<modifyPositionViewController>(); }
std::shared_ptr<modifyOwnFieldViewController> mail() { return std::make_shared<modifyMailViewController>(); }
// The type must be set before the screen is pushed. In the tables 0 is the mobile, 1 the office, 2
// the home and 3 the emergency number.
std::shared_ptr<modifyOwnFieldViewController> phone(int type) {
  auto screen = std::make_shared<modifyTelephoneViewController>();
  screen->setModifyType(type);
  return screen;
}

TEST_F(OwnFields, EachFieldIsSavedOnlyWhenItFitsAndTheServerTakesIt) {
  const auto title = [](const Emp& e) { return e.titleName(); };
  const auto email = [](const Emp& e) { return e.emp_mail(); };
  // Position is measured in bytes, mail in characters. 16 × 3 = 48 bytes fit into 50 and 17 × 3 =
  // 51 don't; the mail suffix has 12 characters, so 38 + 12 = 50 passes and 53 + 12 = 65 fails.
  // The office number has 19 digits, the most the screen takes.
  const FieldCase cases[] = {
      {"position of 16 characters", position, repeat("职", 16), 13, "", title},
      {"position past the request's 50 bytes", position, repeat("职", 17), 0, "职位最多50个字节（16个汉字）", title},
      {"position of 86 characters", position, repeat("职", 86), 0, "职位最多50个字节（16个汉字）", title},
      {"mail of 50 characters", mail, repeat("a", 38) + "@example.com", 14, "", email},
      {"mail of 65 characters", mail, repeat("a", 53) + "@example.com", 0, "邮箱地址最多50个字符", email},
      {"mobile", [] { return phone(0); }, "13912345678", 5, "", [](const Emp& e) { return e.emp_mobile(); }},
      {"office", [] { return phone(1); }, "0215550600012345678", 4, "", [](const Emp& e) { return e.emp_tel(); }},
      {"home", [] { return phone(2); }, "02155501234", 10, "", [](const Emp& e) { return e.emp_hometel(); }},
      {"emergency", [] { return phone(3); }, "110", 11, "", [](const Emp& e) { return e.emp_emergencytel(); }},
  };
  for (const auto& c : cases) {
    auto root = std::make_shared<ViewController>();
    showRoot(root);
    auto screen = c.make();
    navigation().pushViewController(screen, false);
    settle();
    // Read through the row's own accessor, so the refusal branch compares the very field the
    // screen would have changed.
    const auto before = c.stored(*OrvixDAO::getDatabase()->getEmpInfo("1001"));
    const size_t requests = received(imserver::cmd::kModifyInfo).size();
    // A pasted value goes in whole; the save check decides.
    screen->inputField().setText(c.value);
    screen->addButtonPressed();
    if (c.field) {
      ASSERT_TRUE(pumpUntil([&] { return topScreen() == root.get(); })) << c.name;
      EXPECT_EQ(c.stored(*OrvixDAO::getDatabase()->getEmpInfo("1001")), c.value) << c.name;
      auto sent = received(imserver::cmd::kModifyInfo);
      ASSERT_EQ(sent.size(), requests + 1) << c.name;
      EXPECT_EQ(sent.back().fields.value("fieldType", 0), c.field) << c.name;
      EXPECT_EQ(sent.back().fields.value("value", std::string()), c.value) << c.name;
    } else {
      settle();
      auto alert = ModalPanel::frontPanel();
      ASSERT_TRUE(alert) << c.name;
      EXPECT_EQ(alert->message, c.alert) << c.name;
      alert->tapButtonAtIndex(0);
      EXPECT_EQ(received(imserver::cmd::kModifyInfo).size(), requests) << c.name;
      EXPECT_EQ(c.stored(*OrvixDAO::getDatabase()->getEmpInfo("1001")), before) << c.name;
      screen->backButtonPressed();
      settle();
    }
  }
}

// The four screens are one design: each field offers its clear button
// while edited; only the keyboard differs.
TEST_F(OwnFields, EachScreenHasItsKeyboardAndAClearButton) {
  using platform::ui::KeyboardType;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<modifyOwnFieldViewController>()> make;
    KeyboardType keyboard;
    bool clearButton;
  };
  const Case cases[] = {
      {"position", position, KeyboardType::Default, true},
      {"signature", [] { return std::make_shared<modifySignatureViewController>(); }, KeyboardType::Default, true},
      {"mail", mail, KeyboardType::Default, true},
      {"mobile", [] { return phone(0); }, KeyboardType::NumberPad, true},
      {"office", [] { return phone(1); }, KeyboardType::NumberPad, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<ViewController>();
    showRoot(root);
    auto screen = c.make();
    navigation().pushViewController(screen, false);
    settle();
    auto& field = screen->inputField();
    EXPECT_EQ(field.keyboardType, c.keyboard);
    // The field has to be in editing before it takes typed text or offers its clear button. The
    // digit typed next is accepted by both kinds of keyboard, so one input serves all rows.
    ASSERT_TRUE(tap(field));
    ASSERT_TRUE(type("1"));
    EXPECT_EQ(field.showsClearButton(), c.clearButton);
    if (c.clearButton) {
      // The window expects a point in its own coordinates, hence the conversion with nullptr as
      // target. The touch then finds the button by its place, as a finger would.
      platform::ui::Rect button = field.convertRectToView(field.clearButtonRect(), nullptr);
      ASSERT_TRUE(window().tap({button.midX(), button.midY()}));
      EXPECT_EQ(field.text(), "");
    }
    // A number pad has no letters to type.
    EXPECT_EQ(field.insertText("a"), c.keyboard != KeyboardType::NumberPad);
    field.resignFirstResponder();
    screen->backButtonPressed();
    settle();
  }
}

TEST_F(OwnFields, TheMobileNumberTakesElevenDigitsAndARefusalKeepsTheScreen) {
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  auto screen = std::make_shared<modifyTelephoneViewController>();
  screen->setModifyType(0);
  // Typing stops at eleven digits, so a longer number can get in just as the old value. This
  // reaches the check made on save.
  screen->setOldMobile("123456789012");  // too long already: refused even unchanged
  navigation().pushViewController(screen, false);
  settle();
  EXPECT_EQ(screen->title(), "修改手机");
  screen->addButtonPressed();
  settle();
  ASSERT_TRUE(ModalPanel::frontPanel());
  // This refusal carries its text in the title, where the other screens use the message.
  EXPECT_EQ(ModalPanel::frontPanel()->title, "长度超出范围");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);

  ASSERT_TRUE(tap(screen->inputField()));
  ASSERT_TRUE(screen->inputField().clearText());
  // An insertion that would pass the limit is dropped as a whole, not cut to fit: the field is
  // still empty afterwards, or the eleven digits typed next would not go in.
  EXPECT_FALSE(type("139123456789"));  // pasted whole: refused
  ASSERT_TRUE(type("13912345678"));
  EXPECT_FALSE(type("9"));  // a twelfth digit
  EXPECT_EQ(screen->inputField().text(), "13912345678");

  // The server refuses: the alert, the screen stays with the new text.
  im().refuseModifyField(5);
  const std::string before = OrvixDAO::getDatabase()->getEmpInfo("1001")->emp_mobile();
  screen->addButtonPressed();
  ASSERT_TRUE(pumpUntil([] { return ModalPanel::frontPanel() != nullptr; }));
  EXPECT_EQ(ModalPanel::frontPanel()->message, "修改失败");
  ModalPanel::frontPanel()->tapButtonAtIndex(0);
  EXPECT_EQ(topScreen(), screen.get());
  EXPECT_EQ(screen->inputField().text(), "13912345678");
  EXPECT_EQ(OrvixDAO::getDatabase()->getEmpInfo("1001")->emp_mobile(), before);
  screen->backButtonPressed();
  settle();
}

// A telephone screen opened for a number it does not know keeps the title
// its opener gave it and sends nothing, whatever the text.
TEST_F(OwnFields, ATelephoneScreenOfAnUnknownNumberSavesNothing) {
  auto root = std::make_shared<ViewController>();
  showRoot(root);
  auto screen = std::make_shared<modifyTelephoneViewController>();
  // One past the known types 0 to 3, so the screen has no field to send the number for.
  screen->setModifyType(4);
  screen->setTitle("opener's title");
  screen->setOldMobile("123");
  navigation().pushViewController(screen, false);
  settle();
  EXPECT_EQ(screen->title(), "opener's title");
  const size_t requests = received(imserver::cmd::kModifyInfo).size();
  // Tries the text as it was opened and then a changed one, so the silence can't be explained by
  // the value being unchanged.
  for (const char* text : {"123", "4567"}) {
    screen->inputField().setText(text);
    screen->addButtonPressed();
    settle();
    EXPECT_EQ(topScreen(), screen.get()) << text;
    EXPECT_FALSE(ModalPanel::frontPanel()) << text;
  }
  EXPECT_EQ(received(imserver::cmd::kModifyInfo).size(), requests);
  ASSERT_TRUE(tap(screen->inputField()));
  // The loop leaves "4567" behind. Without clearing, 4 + 19 = 23 digits would be refused and the
  // limit of nineteen could not be shown.
  ASSERT_TRUE(screen->inputField().clearText());
  EXPECT_TRUE(type(std::string(19, '1')));
  EXPECT_FALSE(type("1"));  // nineteen digits at most
  screen->backButtonPressed();
  settle();
}

}  // namespace
