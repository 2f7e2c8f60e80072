// Feeds arbitrary bytes to what reads the portal's answers and links. The
// first byte picks the reader:
//   0  an answer body (the second byte picks the data provider) as the
//      request descriptor hands it over, then the meeting pages' record
//      readers over the same answer;
//   1  a link: the link parser, the link policy and the page router
//      (vivuruza:// pages, web pages, command links);
//   2  URL parameter parsing and the percent and entity decoders.
// Nothing leaves the machine: every portal address is a closed local port,
// the network is reported down and web pages are never fetched.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NetWorks/providers/contact_providers.h"
#include "NetWorks/providers/document_providers.h"
#include "NetWorks/providers/home_providers.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/providers/project_providers.h"
#include "NetWorks/providers/service_content_provider.h"
#include "NetWorks/providers/service_providers.h"
#include "NetWorks/providers/task_action_providers.h"
#include "NetWorks/providers/task_list_providers.h"
#include "NetWorks/server_info.h"
#include "NetWorks/server_result.h"
#include "Utils/string_helpers.h"
#include "fuzz_support.h"
#include "portal_support.h"
#include "office/documents/doument_list_view_controller.h"
#include "office/meeting/qz_meeting_records.h"
#include "office/meeting/qz_search_result.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/login_providers.h"
#include "shell/redirect_url_result_parser.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_view_controller.h"

namespace {

class FuzzRootPage : public SDKViewController {
 public:
  using SDKViewController::SDKViewController;
};

using Factory = std::function<std::shared_ptr<DataProvider>()>;

// Captures nothing and builds on call, so each answer meets a new provider with no state from
// earlier inputs. The delegate is null: nobody receives the result, only the reading of it is
// exercised.
template <typename T>
Factory make() {
  return [] { return DataProvider::initWithDelegate<T>(nullptr); };
}

// The order is part of the input format: answer() takes its selector byte modulo the size. With
// these 40 entries, byte 41 picks index 1, GetSubOrgsDataProvider. Adding, removing or moving an
// entry changes what saved inputs reach.
const std::vector<Factory>& providers() {
  static const std::vector<Factory> all = {
      make<GetUserDataProvider>(),          make<GetSubOrgsDataProvider>(),
      make<GetContactsByOrgCodeDataProvider>(), make<SearchContactDataProvider>(),
      make<DocumentListDataProvider>(),     make<FileDocumentDataProvider>(),
      make<UploadDocumentDataProvider>(),   make<HomeImageDataProvider>(),
      make<AdvertiseListProvider>(),        make<NewsListDataProvider>(),
      make<NewsPaperDataProvider>(),        make<OfficeMeUserInfoDataProvider>(),
      make<OaApproveListDataProvider>(),    make<OaNoticeDataProvider>(),
      make<ReportListDataProvider>(),       make<FunListDataProvider>(),
      make<GetProjectDataProvider>(),       make<ProjectDetailsDataProvider>(),
      make<EditProjectDataProvider>(),      make<InsertProjectDataProvider>(),
      make<BelongToProjectDataProvider>(),  make<ServiceContentDataProvider>(),
      make<ServiceListDataProvider>(),      make<ServiceMenuDataProvider>(),
      make<ServerServiceIntroduceProvider>(), make<ServiceMyFeedbackProvider>(),
      make<TaskApproveProvider>(),          make<TaskCopyProvider>(),
      make<TaskForwardProvider>(),          make<TaskPigeonholeProvider>(),
      make<ChanelTaskProvider>(),           make<AddNewTaskProvider>(),
      make<FeedbackProvider>(),             make<TaskListDataProvider>(),
      make<GetTaskFromProjectDataProvider>(), make<DetailTaskDataProvider>(),
      make<MobileLoginDataProvider>(),      make<CheckupateDataProvider>(),
      make<GetUrlDataProvider>(),           make<DocumentRemovalProvider>(),
  };
  return all;
}

// One navigation stack serves all inputs, so whatever an input opens has to be undone by settle().
// The clock is the first member and therefore in place before the constructor body builds any
// page.
struct Portal {
  platform::ScopedManualClock clock;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<QZNavigationController> nav;
  Portal() {
    fuzzsupport::offlinePortal("portal");
    // Two steps lead to the root page: the address maps to a name here, and the name to a class on
    // the next line. Both must be registered before the controller below is built from that
    // address.
    SDKNavigationController::setViewControllerNameForURL("FuzzRootPage", "vivuruza://FuzzRootPage");
    shell::registerPageClass("FuzzRootPage", shell::pageClassOf<FuzzRootPage>());
    // Answers inside the call itself with a failure, so a page's load ends at once and nothing is
    // left pending.
    platform::ui::WebView::setFetcher([](const platform::ui::WebRequest&, std::function<void(platform::ui::WebResponse)> done) {
      platform::ui::WebResponse failed;
      failed.failed = true;
      done(failed);
    });
    nav = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>("vivuruza://FuzzRootPage");
    // Without a root page every later use of nav would go through a null pointer, so the run ends
    // at startup.
    if (!nav) std::abort();
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  // Order matters: delayed work gets its five seconds of clock time while the opened pages still
  // stand, then the stack and the application state go back, and the last run drains what that
  // posted.
  void settle() {
    platform::RunLoop::main().runFor(std::chrono::seconds(5));
    nav->popToRootViewControllerAnimated(false);
    platform::ui::Application::shared().reset();
    platform::RunLoop::main().runUntilIdle();
  }
};

Portal& portal() {
  static Portal* p = new Portal;
  return *p;
}

void answer(uint8_t which, const std::string& body) {
  // The false argument turns exceptions off: malformed text gives a discarded value, for which
  // is_object() is false. So "[1]" and a cut-off "{" both leave the dictionary empty, while "{}"
  // fills it.
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  // What the descriptor hands over: an object, or its own error answer.
  std::optional<nlohmann::json> dictionary;
  if (parsed.is_object()) dictionary = parsed;
  const ServerResult result(dictionary);
  auto provider = providers()[which % providers().size()]();
  // The result itself decides which callback runs, so the body's content steers the provider into
  // its success or its failure path.
  if (result.success()) {
    provider->serverApi_FinishedSuccessed(nullptr, result);
  } else {
    provider->serverApi_FinishedFailed(nullptr, result);
  }
  platform::RunLoop::main().runUntilIdle();
  if (!parsed.is_object()) return;
  // The meeting pages read the records of their answers directly.
  namespace m = office::meeting;
  // Reads the answer and then its "data". The contains() check is needed because operator[] on a
  // const object must not be given a missing key. Without "data" the answer is simply read twice;
  // with {"data":[1]} the second pass is skipped.
  for (const nlohmann::json* record : {&parsed, parsed.contains("data") ? &parsed["data"] : &parsed}) {
    const nlohmann::json& r = *record;
    if (!r.is_object()) continue;
    m::bookingIdOf(r);
    m::slotIsFree(r);
    // Every key goes through all three readers whatever its usual type, so text, flag and time
    // conversions each meet mismatched values.
    for (const char* key : {"roomName", "seatsCount", "freeStartTime", "freeEndTime", "isVideo", "startTime"}) {
      m::textOf(r, key);
      m::flagOf(r, key);
      m::millisOf(r, key);
    }
    QZSearchResult::initWithSetupDict(r);
  }
}

void link(const std::string& text) {
  RedirectUrlResultParser parser(text);
  parser.parseWithUrl(text);
  // The overload taking an optional is only given text that makes a URL, as is openURL below; the
  // plain string calls take anything.
  if (shell::makesURL(text)) parser.parseWithUrl(std::optional<std::string>(text));
  parser.parseBannerViewOfContentWithParams({{"url", text}, {"title", text}, {"contentid", "1"}, {"type", "2"}});
  shell::hostOfLink(text);
  SDKNavigationController::keyForURL(text);
  shell::links::isInAppLink(text);
  shell::links::mayOpenInSystem(text);
  Portal& p = portal();
  p.nav->URLAvailable(text);
  p.nav->openString(text);
  if (shell::makesURL(text)) p.nav->openURL(text);
  p.nav->popToNearestViewControllerWithURLAnimate(text, false);
  // A link tapped in a portal page.
  if (auto* top = dynamic_cast<SDKViewController*>(p.nav->topViewController())) {
    platform::ui::WebView web;
    top->webViewShouldStartLoadWithRequestNavigationType(web, text, platform::ui::WebViewNavigationType::LinkClicked);
  }
  p.settle();
}

// Results are dropped: these calls only have to survive the text. It serves addParams as both
// address and value.
void parameters(const std::string& text) {
  utils::params(text);
  utils::queryContentsUsingEncoding(text);
  utils::URLDecodedString(text);
  utils::urlDecoded(text);
  utils::urldecode(text);
  utils::hostOfUrl(text);
  utils::protocol(text);
  utils::htmlUnescapedString(text);
  utils::addParams(text, {{"a", text}});
  SDKViewController page(text);
  page.queryText("type");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  portal();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Two bytes are the least that answer() needs, its selector and the provider byte; the body may
  // be empty.
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  // Only answers spend the second byte on a choice; for the other readers the text starts there.
  // Bytes 00 29 7b 7d (hex) give provider 1 the body "{}", and 01 68 69 opens the link "hi".
  switch (data[0] % 3) {
    case 0: answer(data[1], rest); break;
    case 1: link(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)); break;
    default: parameters(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)); break;
  }
  return 0;
}
