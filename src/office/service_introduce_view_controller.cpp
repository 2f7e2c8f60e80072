/*
 * Builds a page that introduces one service from values passed in its query: icon, title,
 * description, a switch for receiving messages, and buttons to leave or share. viewDidLoad creates
 * the views at provisional positions and fills in their text; configSubViews then measures the
 * description and moves everything below it. The service's serviceResId ties the switch to
 * OfficeDataManager, which is read when the page is laid out and written when the user flips it.
 * The button handlers keep no state of their own and read the query again when they need a value.
 */
#include "office/service_introduce_view_controller.h"

#include <vector>

#include "hybrid/share/sorvane_share_utils.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/web_image_view.h"
#include "shell/hud.h"
#include "shell/office_data_manager.h"
#include "shell/sdk_navigation_controller.h"

using platform::ui::Rect;

namespace {
const platform::ui::Color kBorder = platform::ui::Color::rgb255(0xce, 0xd6, 0xe0);
}

ServiceIntroduceViewController::~ServiceIntroduceViewController() = default;

void ServiceIntroduceViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  const double w = platform::ui::Screen::width();
  auto root = view();
  root->backgroundColor = platform::ui::Color::rgb255(242, 244, 247);
  headImageView = std::make_shared<platform::ui::ImageView>(Rect(15, 15, 60, 60));
  headImageView->accessibilityLabel = "服务图标";
  // As the page's layout draws it: the service placeholder until an icon
  // comes.
  headImageView->image = platform::ui::Image::pictureNamed("icon_servicelist_place");
  // The width leaves a 15 point right margin: on a 375 point screen the label runs from 90 to 360.
  titleLabel = std::make_shared<platform::ui::Label>(Rect(90, 30, w - 105, 30));
  titleLabel->font = platform::ui::Font::boldSystemFont(17);
  functionView = std::make_shared<platform::ui::View>(Rect(0, 90, w, 33));
  functionView->backgroundColor = platform::ui::Color::white();
  // Height starts at 0 because it depends on the description, which is measured in configSubViews.
  functionDesLabel = std::make_shared<platform::ui::Label>(Rect(15, 16, w - 30, 0));
  functionDesLabel->font = platform::ui::Font::systemFont(14);
  functionDesLabel->numberOfLines = 0;
  functionView->addSubview(functionDesLabel);
  receiveMessageView = std::make_shared<platform::ui::View>(Rect(0, 140, w, 44));
  receiveMessageView->backgroundColor = platform::ui::Color::white();
  auto receiveLabel = std::make_shared<platform::ui::Label>(Rect(15, 7, 200, 30));
  receiveLabel->text = "接收消息";
  receiveMessageView->addSubview(receiveLabel);
  backServiceBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(15, 200, w - 30, 40));
  backServiceBtn->setTitle("进入服务");
  backServiceBtn->setTitleColor(platform::ui::Color::rgb255(21, 64, 123));
  backServiceBtn->addTarget([this](platform::ui::Control&) { onBackServcie(); }, platform::ui::kTouchUpInside, this);
  shareBtn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, Rect(15, 250, w - 30, 40));
  shareBtn->setTitle("分享");
  shareBtn->setTitleColor(platform::ui::Color::rgb255(21, 64, 123));
  shareBtn->addTarget([this](platform::ui::Control&) { onShare(); }, platform::ui::kTouchUpInside, this);
  for (auto v : std::vector<std::shared_ptr<platform::ui::View>>{headImageView, titleLabel, functionView,
                                                                 receiveMessageView, backServiceBtn, shareBtn}) {
    root->addSubview(v);
  }

  const std::string title = queryText("title");
  setTitle(title);
  titleLabel->text = title;
  const std::string icon = queryText("ServiceIconUrl");
  // Through the image downloader with its cache, the placeholder meanwhile.
  if (!icon.empty()) {
    platform::ui::setImageWithURL(*headImageView, icon, platform::ui::Image::pictureNamed("icon_servicelist_place"));
  }
  functionDesLabel->text = queryText("ServiceDescription");
  // Must follow the assignment of the description text, since the layout is computed from that
  // text's height.
  configSubViews();
}

// Stacks the page from top to bottom, each frame taken from the one above it, so the order of the
// steps matters. With a description 34 points high, functionView is 67 high and ends at 157, the
// receive row sits at 174 to 218, the back button at 235 to 275 and the share button at 285. Each
// call also creates and adds a new switch, so call it once per loaded view.
void ServiceIntroduceViewController::configSubViews() {
  auto m = platform::ui::TextMeasurer::current();
  auto d = functionDesLabel->frame();
  // An empty description skips measuring and counts as 0, which leaves a plain 33 point strip.
  // Otherwise the label's width is fixed and the huge height limit lets the text wrap to as many
  // lines as it needs.
  const double h = functionDesLabel->text.empty()
                       ? 0
                       : m.boundingSize(functionDesLabel->text, functionDesLabel->font, {d.size.width, 1e9},
                                        platform::ui::LineBreakMode::WordWrap, 0)
                             .height;
  functionDesLabel->setFrame(Rect(d.origin.x, d.origin.y, d.size.width, h));
  auto f = functionView->frame();
  // The 33 extra points are the label's 16 point top offset plus 17 below the text.
  functionView->setFrame(Rect(f.origin.x, f.origin.y, f.size.width, h + 33));
  auto r = receiveMessageView->frame();
  receiveMessageView->setFrame(Rect(r.origin.x, functionView->frame().maxY() + 17, r.size.width, r.size.height));
  messageSwitch = std::make_shared<platform::ui::Switch>(Rect(platform::ui::Screen::width() - 65, 7, 50, 30));
  messageSwitch->onTintColor = platform::ui::Color::rgb255(21, 64, 123);
  messageSwitch->cornerRadius = 15;
  messageSwitch->accessibilityLabel = "接收消息";
  // The stored setting is applied before the handler is attached, so showing it cannot trigger a
  // save or the confirmation message.
  messageSwitch->setOn(OfficeDataManager::sharedInstance().isReceiveMessage(queryText("serviceResId")));
  messageSwitch->addTarget([this](platform::ui::Control& c) { messegeSwitchAction(static_cast<platform::ui::Switch&>(c)); },
                           platform::ui::kValueChanged, this);
  receiveMessageView->addSubview(messageSwitch);
  for (auto* v : {functionView.get(), receiveMessageView.get()}) {
    v->borderWidth = 0.5;
    v->borderColor = kBorder;
  }
  auto b = backServiceBtn->frame();
  backServiceBtn->setFrame(Rect(b.origin.x, receiveMessageView->frame().maxY() + 17, b.size.width, b.size.height));
  auto s = shareBtn->frame();
  shareBtn->setFrame(Rect(s.origin.x, backServiceBtn->frame().maxY() + 10, s.size.width, s.size.height));
}

// Saves under the same serviceResId that configSubViews reads; the two keys must stay identical
// for the switch to reflect the saved choice.
void ServiceIntroduceViewController::messegeSwitchAction(platform::ui::Switch& sender) {
  OfficeDataManager::sharedInstance().setRerviceResIdIsReceiveMessage(queryText("serviceResId"), sender.isOn());
  shell::Hud::showWarningWithText("设置成功");
}

// Entering the service means popping this page to reveal the one beneath it; no new page is
// created. Without a navigation controller the tap does nothing.
void ServiceIntroduceViewController::onBackServcie() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Shares a link record whose title and description come from the query, with no image supplied.
// The content type, page and navigator are set on the shared utility first, because it is a single
// instance used across calls and the final call relies on that setup.
void ServiceIntroduceViewController::onShare() {
  using hybrid::share::SorvaneShareData;
  using hybrid::share::SorvaneShareUtils;
  SorvaneShareUtils& utils = SorvaneShareUtils::sharedInstance();
  utils.setShareContentType(hybrid::share::kShareContentLink);
  auto record = SorvaneShareData::shareDataWithImageUrlImageTitleUrl("", nullptr, queryText("title"), kShareLink);
  record->modifyInfoWithMsgImage(queryText("ServiceDescription"), nullptr);
  // Passed as a weak reference, so the long-lived shared utility does not keep this page alive
  // after it is closed.
  utils.setViewController(weak_from_this());
  utils.setSdkNav(std::weak_ptr<platform::ui::NavigationController>(navigator()));
  utils.shareWithShareDataInViewShareCompleteBlock(record, view().get(), nullptr);
}
