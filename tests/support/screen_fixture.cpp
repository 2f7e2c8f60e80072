#include "support/screen_fixture.h"

#include "NetWorks/http/image_fetcher.h"
#include "Utils/bar_adjustments.h"
#include "platform/ui/web_image_manager.h"

#include <typeinfo>
#include <atomic>
#include <memory>
#include <sstream>

#include "Conv/chat_file_transfers.h"
#include "Conv/talk_session_view_controller.h"
#include "app/console.h"
#include "app/im_screen_services.h"
#include "imserver/commands.h"
#include "platform/bundle.h"
#include "platform/notification_center.h"
#include "platform/telephone.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "session/directory/directory_memory.h"
#include "session/login_chain.h"
#include "session/presence/status_conn.h"
#include "session/session_manager_hooks.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_wiring.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "store/side/conv_ops.h"
#include "store/side/side_services.h"
#include "support/bounded_wait.h"
#include "support/clock_pump.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/background_tasks.h"
#include "util/file_log.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

namespace testsupport {

using namespace platform::ui;

namespace {

Rect intersect(const Rect& a, const Rect& b) {
  double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
  double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
  return x1 <= x0 || y1 <= y0 ? Rect() : Rect(x0, y0, x1 - x0, y1 - y0);
}

// The session's questions to the manager: network up, application active,
// and no connecting on its own (a dropped link waits for the test).
class QuietManager : public session::SessionManagerHooks {
 public:
  bool needAutoConnect() override { return false; }
};

// No avatar downloads behind the test's back.
class QuietChain : public session::LoginChainHooks {
 public:
  void downloadOwnAvatar() override {}
};

}  // namespace

void ScreenFixture::SetUp() {
  // A fresh device: a test of another kind before this one may have left
  // the application's shared state (a touch hold among it) behind.
  Application::shared().reset();
  platform::Paths::setHomeFolder(home.path());
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  platform::Bundle::main().clearMissingKeys();
  set_log_file_path((home.path() / "Orvix.log").c_str());
  LanUtil::initUserLanguage();
  // Pictures of addresses come through the portal's HTTP stack, into this
  // home's caches.
  networks::installImageFetcher();
  // As in the application, every navigation controller turns as its top
  // page wants (until the reset at the end).
  bar_adjustments::installRotationRules();
  screens_before_ = ViewController::liveCount();
  window_ = std::make_shared<Window>();
  navigation_ = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  window_->setRootViewController(navigation_);
  window_->makeKeyAndVisible();
  settle();
}

std::vector<std::string> ScreenFixture::leftOnScreen() {
  settle();
  std::vector<std::string> left;
  if (ModalPanel::frontPanel()) left.push_back("alert");
  if (MenuController::shared().isMenuVisible()) left.push_back("menu");
  if (Keyboard::shared().isVisible()) left.push_back("keyboard");
  return left;
}

void ScreenFixture::TearDown() {
  EXPECT_EQ(leftOnScreen(), std::vector<std::string>{}) << "the test left these on the screen";
  ModalPanel::dismissAllWithoutCalls();
  MenuController::shared().setMenuVisible(false);
  if (window_->firstResponder()) window_->firstResponder()->resignFirstResponder();
  window_->setRootViewController(nullptr);
  navigation_.reset();
  window_.reset();
  settle();
  EXPECT_EQ(ViewController::liveCount(), screens_before_) << "a screen outlived the test";
  // The process's one progress indicator goes with the test: a timed hide
  // it still waited for would come in a later test, whose clock starts at
  // the same time again.
  KRVLoadingView::currentIndicator().hide();
  KRVLoadingView::currentIndicator().removeFromSuperview();
  Application::shared().reset();
  platform::Telephone::shared().reset();
  platform::ui::WebImageManager::resetShared();
  networks::uninstallImageFetcher();
  set_log_file_path("");
}

void ScreenFixture::showRoot(std::shared_ptr<ViewController> screen) {
  navigation_->setViewControllers({std::move(screen)}, false);
  settle();
}

ViewController* ScreenFixture::topScreen() const { return window_->topViewController(); }

std::optional<Point> ScreenFixture::touchPoint(View& view) {
  // The finger lands on the screen as the caller saw it: running the loop or
  // a layout here could let a late answer redraw the screen after the caller
  // picked the view, and the finger would land on whatever took its place.
  if (view.window() != window_.get() || !view.isVisibleInTree()) {
    ADD_FAILURE() << "the view is not on the screen";
    return std::nullopt;
  }
  // What shows of the view: inside the window and every clipping view or
  // scroll view above it.
  Rect shown = view.convertRectToView(view.bounds(), nullptr);
  for (View* up = view.superview(); up; up = up->superview()) {
    if (up->clipsToBounds || dynamic_cast<ScrollView*>(up) || up == window_.get()) {
      shown = intersect(shown, up->convertRectToView(up->bounds(), nullptr));
    }
  }
  if (shown.isEmpty()) {
    ADD_FAILURE() << "the view is outside what the screen shows";
    return std::nullopt;
  }
  Point p{shown.midX(), shown.midY()};
  View* hit = window_->hitTest(p);
  if (!hit || !hit->isDescendantOfView(&view)) {
    ADD_FAILURE() << "another view covers the view"
                  << (hit && !hit->accessibilityLabel.empty() ? ": " + hit->accessibilityLabel : "")
                  << (hit ? std::string(" (") + typeid(*hit).name() + ")" : std::string());
    return std::nullopt;
  }
  return p;
}

bool ScreenFixture::tap(View& view) {
  auto p = touchPoint(view);
  // The tap may take the view off the screen for good (a bar that rebuilds
  // its buttons): keep it alive for the focus step below.
  const std::shared_ptr<View> keep = view.weak_from_this().lock();
  if (p && Application::shared().isIgnoringInteractionEvents()) {
    ADD_FAILURE() << "the application takes no touches (an indicator blocks them)";
    return false;
  }
  bool ok = p && window_->tap(*p);
  // A touched text input takes the focus (as the console's tap does).
  if (ok && view.canBecomeFirstResponder() && !view.isFirstResponder()) ok = view.becomeFirstResponder();
  settle();
  return ok;
}

bool ScreenFixture::longPress(View& view) {
  auto p = touchPoint(view);
  bool ok = p && window_->longPress(*p);
  settle();
  // The person looks up a moment later: what the press brings up a little
  // after it (an edit menu) is there by then.
  advance(std::chrono::milliseconds(50));
  settle();
  return ok;
}

bool ScreenFixture::tapRow(TableView& table, IndexPath ip) {
  settle();
  auto cell = table.cellForRowAtIndexPath(ip);
  if (!cell) {
    ADD_FAILURE() << "no row " << ip.section << "/" << ip.row << " on the screen";
    return false;
  }
  return tap(*cell);
}

bool ScreenFixture::type(const std::string& text) {
  View* focus = window_->firstResponder();
  bool ok = false;
  if (auto* f = dynamic_cast<TextField*>(focus)) ok = f->insertText(text);
  if (auto* t = dynamic_cast<TextView*>(focus)) ok = t->insertText(text);
  if (!focus) ADD_FAILURE() << "no text input has the focus";
  settle();
  return ok;
}

bool ScreenFixture::pressReturn() {
  View* focus = window_->firstResponder();
  bool ok = false;
  if (auto* f = dynamic_cast<TextField*>(focus)) ok = f->pressReturn();
  if (auto* t = dynamic_cast<TextView*>(focus)) ok = t->insertText("\n");
  if (!focus) ADD_FAILURE() << "no text input has the focus";
  settle();
  return ok;
}

bool ScreenFixture::drag(View& view, double dx, double dy) {
  auto p = touchPoint(view);
  bool ok = p && window_->pan(*p, Point{p->x + dx, p->y + dy}, 8);
  settle();
  return ok;
}

void ScreenFixture::settle() {
  auto& loop = platform::RunLoop::main();
  loop.runUntilIdle();
  // Animations run on the manual clock: move it until they are over.
  for (int i = 0; i < 100 && pendingAnimationCount() > 0; ++i) advance(std::chrono::milliseconds(50));
  loop.runUntilIdle();
}

void ScreenFixture::advance(platform::Clock::Duration d) {
  clock->advance(d);
  platform::RunLoop::main().runUntilIdle();
}

std::string ScreenFixture::screenText() {
  settle();
  std::ostringstream ignored;
  app::Console console(*window_, ignored);
  return console.render();
}

void ImScreenFixture::SetUp() {
  // The one chat screen lives as long as the process: made before the
  // fixture counts the screens, it is not a screen a test left behind.
  chat_ = talkSessionViewController::getTalkSession();
  ScreenFixture::SetUp();
  std::string error;
  const auto now = static_cast<uint32_t>(clock->wallMillis() / 1000);
  auto demo = imserver::loadDemoOrganisation(imserver::demoOrganisationFolder(), now, &error);
  ASSERT_TRUE(demo) << error;
  demo_ = std::move(*demo);
  servers_ = std::make_unique<imserver::ServerPair>(demo_.directory);
  ASSERT_TRUE(servers_->start());
  imserver::applyDemoOrganisation(*servers_, demo_);
  std::filesystem::create_directories(StringUtil::getHomeDir());
  ASSERT_TRUE(im().writePublicKeyFile(std::filesystem::path(StringUtil::getHomeDir()) / "rsa_public.key"));
  auto userDb = OrvixUser::getDatabase();
  userDb->initDatabase();
  ServerConfig config = userDb->getServerConfig();
  config.primaryServer = "127.0.0.1";
  config.primaryPort = servers_->access().port();
  config.fileServer = "127.0.0.1";
  config.fileServerPort = servers_->files().port();
  config.fileServerUrl = "/";
  userDb->saveServerConfig(config);
  const imserver::EmpEntry* me = demo_.directory.findUser(demo_.userId);
  ASSERT_NE(me, nullptr) << "the demo messages wait for a user the organisation lacks";
  UserDefaults::setUserAccount(me->account);
  UserDefaults::setUserPassword(me->password);
  session::setSessionManager(std::make_shared<QuietManager>());
  session::setLoginChainHooks(std::make_shared<QuietChain>());
  store::installConversationStore();
  util::ui::setScreenServices(std::make_shared<app::ImScreenServices>());
  auto c = conn::getConn();
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] {
    return c->connStatus() == 4 && c->isOfflineMsgFinish.load() && im().offline().pending(demo_.userId) == 0;
  }, std::chrono::seconds(30))) << "the demo user did not log in and receive what waited";
  // The server counts a push delivered once it is sent, and the session
  // handles it after that on its own thread. One more packet behind them
  // (a schedule-reminder answer, which only announces itself) is seen on
  // the main loop once every push before it was handled and announced, so
  // no late push reorders a screen under a test.
  bool lastPushHandled = false;
  platform::NotificationCenter::defaultCenter().addObserver(
      &lastPushHandled, "HELPER_MESSAGE_NOTIFICATION", [&lastPushHandled](const platform::Notification&) { lastPushHandled = true; });
  const bool marked = im().pushPacket(104, imserver::Bytes(4, 0)) && pumpUntil([&] { return lastPushHandled; });
  platform::NotificationCenter::defaultCenter().removeObserver(&lastPushHandled);
  ASSERT_TRUE(marked) << "the session did not handle the pushes that waited";
  // Some pushes are stored on the session's task queue (one task at a
  // time, in order): a task put behind them runs once they are stored.
  auto queueDrained = std::make_shared<std::atomic<bool>>(false);
  c->addTaskToQueue([queueDrained] { *queueDrained = true; });
  ASSERT_TRUE(pumpUntil([&] { return queueDrained->load(); })) << "the session's task queue did not drain";
  settle();
  auto dir = session::connDirectory();
  ASSERT_TRUE(pumpUntil([&] {
    return dir->waitForLoadsFor(std::chrono::milliseconds(100)) && dir->employeesLoaded() && dir->deptsLoaded();
  })) << "the directory did not load";
}

std::vector<std::string> ImScreenFixture::leftOnScreen() {
  std::vector<std::string> left = ScreenFixture::leftOnScreen();
  if (chat_->iconButton()->tag == 2) left.push_back("chat face board");
  if (chat_->picButton()->tag == 2) left.push_back("chat add panel");
  if (chat_->talkButton()->tag == 2) left.push_back("chat voice input");
  return left;
}

void ImScreenFixture::putChatInputBack() {
  if (chat_->talkButton()->tag == 2) chat_->talkAction();  // back to the text input
  if (chat_->iconButton()->tag == 2 || chat_->picButton()->tag == 2) chat_->tableBackGroudAction();
  chat_->messageTextField()->resignFirstResponder();
  settle();
}

void ImScreenFixture::putChatBack() {
  putChatInputBack();
  chat_->setConvId("");
  chat_->setTalkType(0);
  chat_->setFromType(0);
  chat_->fromConv.reset();
  chat_->setLauchChatParm(nullptr);
  chat_->setSendMsgFromTormiFlag(false);
  chat_->removeConvNotification();
  chat_->messageTextField()->setText("");
}

void ImScreenFixture::TearDown() {
  // Transfers belong to the process: what a test left running stops with
  // its user, before the next test's user logs in.
  ChatFileTransfers::stopAllTransfers();
  ScreenFixture::TearDown();
  // The session's last lines still go to the test's log.
  set_log_file_path((home.path() / "Orvix.log").c_str());
  // Off the window now, the chat forgets the test's conversation while
  // the user's store is still open.
  putChatBack();
  util::ui::setScreenServices(nullptr);
  // The presence poll lives on the main loop past the connection: left
  // there, it fires in a later test and makes a connection of its own.
  StatusConn::getConn()->stopGetStatusTimer();
  withClockMoving(clock.clock(), [] {
    EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(std::chrono::seconds(10)))
        << "the avatar downloads did not end";
    conn::destroyConn();
  }, "the connection's tear-down", std::chrono::seconds(30));
  session::setSessionManager(nullptr);
  session::setLoginChainHooks(nullptr);
  store::setConvNeighbours(nullptr);
  store::setConvOps(nullptr);
  store::setSideDirectory(nullptr);
  // And what the screens' tear-down started (a row fetching its file as
  // the screens went), while the user's store is still open.
  ChatFileTransfers::stopAllTransfers();
  OrvixDAO::getDatabase()->closeSqliteDatabase();
  OrvixDAO::getDatabase()->setLastUserId("");
  {
    Watchdog stuck("the directory's reset, which waits for its loads");
    session::connDirectory()->reset();
  }
  if (servers_) servers_->stop();
  platform::RunLoop::main().runUntilIdle();
  set_log_file_path("");
}

bool ImScreenFixture::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return testsupport::pumpUntil(clock.clock(), done, limit);
}

uint32_t ImScreenFixture::pushMessageFrom(uint32_t senderId, const std::string& text, const std::string& groupId) {
  imserver::MsgNotice n;
  n.senderId = senderId;
  n.receiverId = demo_.userId;
  n.groupId = groupId;
  n.convKind = groupId.empty() ? 0 : 1;
  n.time = static_cast<uint32_t>(clock->wallMillis() / 1000);
  n.msgId = (uint64_t{3} << 61) | (uint64_t{senderId & 0xFFFFFF} << 37) | ++next_msg_counter_;
  n.content = imserver::textContent(text);
  const uint32_t netId = im().pushMessageTo(demo_.userId, n);
  if (netId == 0) {
    ADD_FAILURE() << "the server could not push the message";
    return 0;
  }
  const bool stored = pumpUntil([&] {
    for (const auto& [msgId, acked] : im().receiveAcks()) {
      if (msgId == n.msgId && acked == netId) return true;
    }
    return false;
  });
  if (!stored) ADD_FAILURE() << "the session did not acknowledge the message";
  settle();
  return stored ? netId : 0;
}

std::vector<imserver::RecordedRequest> ImScreenFixture::received(uint16_t command) const {
  return servers_->im().requests().withCommand(command);
}

}  // namespace testsupport
