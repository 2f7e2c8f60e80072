// The booking form against the test portal: the windows its start and end
// panels allow, the subject's checks, the booking as the server received
// it, and where each answer leaves the user.
#include <gtest/gtest.h>

#include "office/meeting/qz_booking_detail_view_controller.h"
#include "office/meeting/search_form_rows.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/view_controller.h"
#include "rooms_search_fixture.h"

namespace roomsearchtest {
namespace {

class BookingForm : public RoomsSearchFixture {
 protected:
  // The form over `below` screens (the first is the root), for a span of
  // the 17th.
  QZBookingDetailViewController& open(int startH, int startM, int endH, int endM, size_t below = 3,
                                      std::optional<double> bookingDate = std::nullopt) {
    // The room's times are in milliseconds, as at() gives them, while the booking date is set in
    // seconds, hence the division by 1000 below.
    json room = {{"roomId", 501},        {"buildingNum", "A座"},   {"roomNum", "301"},
                 {"isHasVideo", true},   {"isHasPhone", false},    {"isHasProjection", true},
                 {"seatsCount", 12},     {"freeStartTime", at(2026, 12, 17, startH, startM)},
                 {"freeEndTime", at(2026, 12, 17, endH, endM)}};
    form = std::make_shared<QZBookingDetailViewController>();
    form->setInfoDict(room);
    form->setBookingDate(bookingDate.value_or(static_cast<double>(at(2026, 12, 17, startH, startM)) / 1000.0));
    screens.clear();
    for (size_t i = 0; i < below; ++i) screens.push_back(std::make_shared<platform::ui::ViewController>());
    // With 3 below, the form is the fourth screen; with 0 it is the root itself and there is
    // nothing to go back to.
    if (below > 0) {
      showRoot(screens[0]);
      for (size_t i = 1; i < below; ++i) navigation().pushViewController(screens[i], false);
      navigation().pushViewController(form, false);
    } else {
      showRoot(form);
    }
    settle();
    // Good until the next open() puts another form into the member, so a loop takes the reference
    // anew in each round.
    return *form;
  }
  void TearDown() override {
    screens.clear();
    form.reset();
    RoomsSearchFixture::TearDown();
  }
  bool tapBook() {
    auto item = form->navigationItem().rightBarButtonItem();
    const bool pressed = item && item->press();
    settle();
    return pressed;
  }
  // A failed ASSERT returns from this helper only, and the test goes on. book() returns a value,
  // where ASSERT does not compile, and so uses EXPECT.
  void typeSubject(const std::string& text) {
    ASSERT_TRUE(tap(*form->subjectTextView));
    ASSERT_TRUE(type(text));
  }
  // Books with the subject and waits for the answer.
  portalserver::RecordedRequest book(const std::string& subject = "周会") {
    typeSubject(subject);
    // Counted first, so that a booking sent earlier in the test does not end the wait. The wait
    // also needs the overlay gone, since the request reaches the server before the form has dealt
    // with the answer.
    const size_t before = sent("bookingRoom").size();
    EXPECT_TRUE(tapBook());
    EXPECT_TRUE(waitFor([&] { return sent("bookingRoom").size() > before && !waiting(); }));
    auto all = sent("bookingRoom");
    // An empty request makes the caller's comparisons fail; back() on an empty list would be
    // undefined.
    return all.empty() ? portalserver::RecordedRequest{} : all.back();
  }
  void pick(const std::shared_ptr<QZChoiceView>& grid, const std::string& text) {
    ASSERT_TRUE(grid);
    ASSERT_TRUE(tapItem(*grid, text));
  }

  std::vector<std::shared_ptr<platform::ui::ViewController>> screens;
  std::shared_ptr<QZBookingDetailViewController> form;
};

TEST_F(BookingForm, TheStartIsPickedInsideTheFreeSpan) {
  QZBookingDetailViewController& f = open(9, 30, 12, 0);
  EXPECT_EQ(f.startTimeLabel->text, "09:30");
  EXPECT_EQ(f.endTimeLabel->text, "12:00");
  const double endTop = f.endRow->frame().minY(), subjectTop = f.subjectBox->frame().minY();
  ASSERT_TRUE(tap(*f.startRow));
  advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(f.isStartChoiceShow);
  EXPECT_EQ(f.endRow->frame().minY() - endTop, 243);
  EXPECT_EQ(f.subjectBox->frame().minY() - subjectTop, 243);
  EXPECT_EQ(office::meeting::panels::arrowOfRow(*f.startRow)->image->name, "up_arrow");
  // In these lists brackets mark an item that cannot be picked and the star marks the current one.
  // The free span from 09:30 to 12:00 opens the hours 09 to 12, and at 09 the minute 00 lies
  // before the span.
  EXPECT_EQ(states(*f.startHourChoice),
            (std::vector<std::string>{"(08)", "09*", "10", "11", "12", "(13)", "(14)", "(15)", "(16)", "(17)", "(18)"}));
  EXPECT_EQ(states(*f.startMinuteChoice), (std::vector<std::string>{"(00)", "30*"}));

  // The last hour of the span leaves only its first minute.
  pick(f.startHourChoice, "12");
  EXPECT_EQ(states(*f.startMinuteChoice), (std::vector<std::string>{"00*", "(30)"}));
  EXPECT_EQ(f.startTimeLabel->text, "12:00");
  EXPECT_TRUE(f.isStartChoiceShow);
  // An hour leaves the panel open because the minute may still follow; picking the minute closes
  // it and moves the rows below back up.
  pick(f.startHourChoice, "10");
  pick(f.startMinuteChoice, "30");
  EXPECT_EQ(f.startTimeStr, "10:30");
  EXPECT_FALSE(f.isStartChoiceShow);
  EXPECT_EQ(f.endRow->frame().minY(), endTop);
  EXPECT_EQ(f.subjectBox->frame().minY(), subjectTop);
  EXPECT_EQ(office::meeting::panels::arrowOfRow(*f.startRow)->image->name, "down_arrow");

  // Reopened, it shows the pick; the end now starts at it.
  ASSERT_TRUE(tap(*f.startRow));
  EXPECT_EQ(f.startHourChoice->currentText(), "10");
  EXPECT_EQ(f.startMinuteChoice->currentText(), "30");
  ASSERT_TRUE(tap(*f.endRow));  // closes the start panel, opens the end panel
  EXPECT_FALSE(f.isStartChoiceShow);
  EXPECT_TRUE(f.isEndChoiceShow);
  // 243 and not 486: the start panel has folded away, so the end panel alone pushes the subject
  // down.
  EXPECT_EQ(f.subjectBox->frame().minY() - subjectTop, 243);
  EXPECT_EQ(states(*f.endHourChoice),
            (std::vector<std::string>{"(08)", "(09)", "10", "11", "12*", "(13)", "(14)", "(15)", "(16)", "(17)", "(18)"}));
  // The end may not lie before the start of 10:30, so at 10 only half past is left, and the choice
  // moves there from the 00 of 12:00. An end equal to the start is still offered.
  pick(f.endHourChoice, "10");
  EXPECT_EQ(states(*f.endMinuteChoice), (std::vector<std::string>{"(00)", "30*"}));
}

TEST_F(BookingForm, AnEndPickedEarlyBoundsTheStart) {
  QZBookingDetailViewController& f = open(9, 30, 12, 0);
  ASSERT_TRUE(tap(*f.endRow));
  pick(f.endHourChoice, "10");
  pick(f.endMinuteChoice, "30");
  EXPECT_EQ(f.endTimeLabel->text, "10:30");
  EXPECT_FALSE(f.isEndChoiceShow);
  ASSERT_TRUE(tap(*f.startRow));
  EXPECT_EQ(states(*f.startHourChoice),
            (std::vector<std::string>{"(08)", "09*", "10", "(11)", "(12)", "(13)", "(14)", "(15)", "(16)", "(17)", "(18)"}));
  // With the end at 10:30 both minutes of 10 are inside the window, so the 30 carried over from
  // 09:30 stays chosen.
  pick(f.startHourChoice, "10");
  EXPECT_EQ(states(*f.startMinuteChoice), (std::vector<std::string>{"00", "30*"}));
  ASSERT_TRUE(tap(*f.startRow));
}

TEST_F(BookingForm, AStartHourAtTheEndsHourMovesThePickOffAMinuteAfterTheEnd) {
  QZBookingDetailViewController& f = open(9, 30, 12, 0);
  ASSERT_TRUE(tap(*f.endRow));
  pick(f.endHourChoice, "10");
  pick(f.endMinuteChoice, "00");
  ASSERT_TRUE(tap(*f.startRow));
  EXPECT_EQ(states(*f.startMinuteChoice), (std::vector<std::string>{"(00)", "30*"}));
  // Keeping the 30 of 09:30 would give 10:30, half an hour after the end, so the choice falls back
  // to 00 and the label shows 10:00 without a further tap.
  pick(f.startHourChoice, "10");
  EXPECT_EQ(states(*f.startMinuteChoice), (std::vector<std::string>{"00*", "(30)"}));
  EXPECT_EQ(f.startTimeLabel->text, "10:00");
  ASSERT_TRUE(tap(*f.startRow));
}

TEST_F(BookingForm, SixOClockLeavesOnlyItsFirstMinute) {
  // The span runs to 18:30, so its end does not rule out half past six. The minute is closed by
  // the hour 18 itself.
  QZBookingDetailViewController& f = open(16, 0, 18, 30);
  ASSERT_TRUE(tap(*f.startRow));
  pick(f.startHourChoice, "18");
  EXPECT_EQ(states(*f.startMinuteChoice), (std::vector<std::string>{"00*", "(30)"}));
  EXPECT_EQ(f.startTimeLabel->text, "18:00");
  pick(f.startMinuteChoice, "00");
  EXPECT_FALSE(f.isStartChoiceShow);
}

// Where the form's view comes back to when the keyboard falls, by the
// system version: under the bars from 7 on, at the top before.
TEST_F(BookingForm, TheKeyboardReturnsTheFormToTheTopItsSystemGivesIt) {
  auto& device = platform::ui::Device::current();
  // The device object outlives this test, so its version must be put back. The destructor does it
  // even when an ASSERT leaves the test early.
  struct Restore {
    platform::ui::Device& d;
    std::string version;
    ~Restore() { d.systemVersion = version; }
  } restore{device, device.systemVersion};
  const struct {
    const char* version;
    double top;
  } cases[] = {{"6.1.3", 0}, {"7.0", 64}, {"8.2", 64}};
  for (const auto& c : cases) {
    device.systemVersion = c.version;
    QZBookingDetailViewController& f = open(9, 30, 12, 0);
    ASSERT_TRUE(tap(*f.subjectTextView)) << c.version;
    EXPECT_LT(f.view()->frame().minY(), c.top) << c.version << ": lifted over the keyboard";
    EXPECT_FALSE(pressReturn());
    EXPECT_EQ(f.view()->frame().minY(), c.top) << c.version;
  }
}

TEST_F(BookingForm, TheSubjectIsRequiredAndSentAsTyped) {
  QZBookingDetailViewController& f = open(9, 30, 12, 0);
  ASSERT_TRUE(tapBook());
  EXPECT_EQ(lastWarning(), "请填写会议室主题");
  EXPECT_TRUE(sent("bookingRoom").empty());
  EXPECT_FALSE(waiting());

  // Typing lifts the form over the keyboard; return ends the typing.
  const double top = f.view()->frame().minY();
  ASSERT_TRUE(tap(*f.subjectTextView));
  EXPECT_TRUE(platform::ui::Keyboard::shared().isVisible());
  EXPECT_EQ(f.subjectTextView->returnKeyType, platform::ui::ReturnKeyType::Done);
  EXPECT_LT(f.view()->frame().minY(), top);
  // A single space passes the required check and is sent as it is, while the empty subject above
  // was turned down.
  ASSERT_TRUE(type(" "));
  EXPECT_FALSE(pressReturn());  // no line break goes in
  EXPECT_FALSE(platform::ui::Keyboard::shared().isVisible());
  EXPECT_EQ(f.view()->frame().minY(), top);
  EXPECT_EQ(f.subjectTextView->text(), " ");
  // Editing the subject folds an open panel away.
  ASSERT_TRUE(tap(*f.startRow));
  ASSERT_TRUE(tap(*f.subjectTextView));
  EXPECT_FALSE(f.isStartChoiceShow);
  // A touch on the form elsewhere ends the typing; the subject brings it back.
  // (on the box's title, which takes no touch itself)
  ASSERT_TRUE(window().tap(f.subjectBox->convertPointToView({30, 18}, nullptr)));
  settle();
  EXPECT_FALSE(platform::ui::Keyboard::shared().isVisible());
  ASSERT_TRUE(tap(*f.subjectTextView));
  EXPECT_TRUE(platform::ui::Keyboard::shared().isVisible());

  server.setFixture("meeting/bookingRoom", {{"success", false}});
  ASSERT_TRUE(tapBook());
  ASSERT_TRUE(waitFor([&] { return !sent("bookingRoom").empty() && !waiting(); }));
  EXPECT_FALSE(platform::ui::Keyboard::shared().isVisible());
  const auto r = sent("bookingRoom").back();
  EXPECT_EQ(param(r, "subject"), " ");
  EXPECT_EQ(param(r, "roomId"), "501");
  EXPECT_EQ(param(r, "startTime"), std::to_string(at(2026, 12, 17, 9, 30)));
  EXPECT_EQ(param(r, "endTime"), std::to_string(at(2026, 12, 17, 12, 0)));
  // No message: the form stays as it was.
  EXPECT_FALSE(platform::ui::ModalPanel::frontPanel());
  EXPECT_EQ(topScreen(), form.get());
}

TEST_F(BookingForm, TheTimesTakeTheBookingDaysDateAndSecond) {
  // The hour and minute come from the form's choices, the day and the second from the booking
  // date. With a date of 12:00:15 the start 09:30 is sent as 09:30:15 and the end 12:00 as
  // 12:00:15.
  const struct {
    int second;
  } cases[] = {{0}, {15}};
  for (const auto& c : cases) {
    server.setFixture("meeting/bookingRoom", {{"success", false}});
    // From the room details: the date is the slot's end.
    open(9, 30, 12, 0, 3, static_cast<double>(at(2026, 12, 17, 12, 0, c.second)) / 1000.0);
    const auto r = book();
    EXPECT_EQ(param(r, "startTime"), std::to_string(at(2026, 12, 17, 9, 30, c.second))) << c.second;
    EXPECT_EQ(param(r, "endTime"), std::to_string(at(2026, 12, 17, 12, 0, c.second))) << c.second;
  }
}

TEST_F(BookingForm, ASuccessfulBookingReturnsToTheThirdScreenOrTheRoot) {
  // With 4 or 3 screens below, success goes back to screens[2], the third. With 2 below, the form
  // itself is the third and stays. With 1 below there is no third screen apart from these, so the
  // root is shown, and as the root the form has nowhere to go.
  const struct {
    size_t below;
    int expectedIndex;  // of the screen shown after, -1: the form itself
  } cases[] = {{4, 2}, {3, 2}, {2, -1}, {1, 0}, {0, -1}};
  for (const auto& c : cases) {
    server.setFixture("meeting/bookingRoom", {{"success", true}});
    open(9, 30, 12, 0, c.below);
    book();
    EXPECT_EQ(lastWarning(), "预定成功") << c.below;
    platform::ui::ViewController* expected =
        c.expectedIndex < 0 ? static_cast<platform::ui::ViewController*>(form.get()) : screens[c.expectedIndex].get();
    EXPECT_EQ(topScreen(), expected) << c.below;
    advance(std::chrono::seconds(3));
  }
}

TEST_F(BookingForm, RefusedAndFailedBookingsLeaveTheFormWithTheChoices) {
  QZBookingDetailViewController& f = open(9, 30, 12, 0);
  ASSERT_TRUE(tap(*f.startRow));
  pick(f.startHourChoice, "10");
  pick(f.startMinuteChoice, "00");
  server.setFixture("meeting/bookingRoom", {{"success", false}, {"message", "该时段已被预定"}});
  book();
  auto alert = takeAlert();
  ASSERT_TRUE(alert.has_value());
  EXPECT_EQ(alert->title, "");
  EXPECT_EQ(alert->message, "该时段已被预定");
  EXPECT_EQ(alert->buttons, (std::vector<std::string>{"确认"}));
  EXPECT_EQ(topScreen(), form.get());
  EXPECT_EQ(f.startTimeLabel->text, "10:00");

  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* warning;
  } cases[] = {
      {"no connection",
       [&] { server.setBehavior("meeting/bookingRoom", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop)); },
       "网络不给力"},
      {"refused password", [&] { context->passwd = "demo"; }, "身份验证失败"},
      // No session id is a failure of its own code: still the network's text.
      {"no session", [&] { context->passwd = ""; }, "网络不给力"},
  };
  for (const auto& c : cases) {
    // Undoes the connection and password changes of the round before, so that a round fails for
    // its own reason alone. arrange() has to come after this, or its change would be lost.
    server.clearBehaviors();
    context->passwd = "ZGUeds7zwxXloAW8NAY";
    c.arrange();
    // The subject typed by book() above is still in the form, so the required check does not stop
    // the booking.
    ASSERT_TRUE(tapBook());
    // The end of the overlay alone is waited for, so a round also ends when no booking request was
    // recorded.
    ASSERT_TRUE(waitFor([&] { return !waiting(); })) << c.name;
    EXPECT_EQ(lastWarning(), c.warning) << c.name;
    EXPECT_EQ(topScreen(), form.get()) << c.name;
    advance(std::chrono::seconds(3));
  }
}

TEST_F(BookingForm, CancellingTheOverlayDropsTheBooking) {
  open(9, 30, 12, 0);
  server.setFixture("meeting/bookingRoom", {{"success", true}});
  typeSubject("周会");
  // The answer is held back and the request's arrival awaited, so the cancel falls while the
  // booking is really under way. Without the wait the cancel could come before anything had
  // reached the server.
  server.hold();
  ASSERT_TRUE(tapBook());
  ASSERT_TRUE(waiting());
  ASSERT_TRUE(server.waitForArrivals(1));
  // The cancel area hangs below the overlay's box, out of a finger's reach
  // at its centre; the button is pressed as the overlay's cancel.
  form->waitingView->cancelButton().simulateTap();
  settle();
  EXPECT_FALSE(waiting());
  server.release();
  // Gives the released answer time to arrive. It is a success, so if the form still took it, 预定成功
  // would show and the form would leave the screen.
  serveFor(std::chrono::milliseconds(300));
  EXPECT_EQ(topScreen(), form.get());
  EXPECT_TRUE(warnings().empty());
}

}  // namespace
}  // namespace roomsearchtest
