/*
 * Shows a service record as an icon button and, apart from that, opens such a record by its link
 * type. Both halves read the record through textValue, so an absent value is an empty string and
 * is then left out of the query. The button does not start the opening itself:
 * didSelectedModuleButton needs the page as well, since the page's own query supplies values that
 * are passed on to the next one. The badge and the language observer are created at the first
 * layout, not in the constructor.
 */
#include "shell/module_button.h"

#include <cmath>

#include "Utils/language_tools.h"
#include "Utils/string_helpers.h"
#include "platform/ui/web_image_view.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/oa_global_manager.h"
#include "shell/page_registry.h"
#include "shell/qz_view_controller.h"
#include "shell/redirect_url_result_parser.h"
#include "shell/sdk_navigation_controller.h"
#include "platform/checked_numbers.h"

namespace shell {

std::string textValue(const networks::ManagedObject& entity, const std::string& key) {
  const nlohmann::json v = entity.valueForKey(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

std::string moduleTitle(const networks::ManagedObject& entity) {
  // A language that was never set compares unequal to "en", so the servicename is used.
  const bool english = YCLanguageTools::shareInstance().currentLanguage() == std::optional<std::string>("en");
  const std::string raw = textValue(entity, english ? "enName" : "servicename");
  // "Sales%20Desk" becomes "Sales Desk"; a text that cannot be decoded is shown as it is.
  return utils::urlDecoded(raw).value_or(raw);
}

namespace {

bool isHomePage(const QZViewController& page) {
  return isPageOfClass(page, "HomeViewController") || isPageOfClass(page, "HomeOfficeViewController");
}

std::string pageQueryText(const QZViewController& page, const std::string& key) {
  const Query& q = page.query();
  // The tests go from the outside in. The key must be known to exist before it is read, because
  // operator[] on a const object has no defined result for a missing key.
  if (!q || !q->is_object() || !q->contains(key) || !(*q)[key].is_string()) return {};
  return (*q)[key].get<std::string>();
}

// An empty value leaves an entry already in the query as it was; any other value replaces it.
void setIfPresent(nlohmann::json& query, const std::string& key, const std::string& value) {
  if (!value.empty()) query[key] = value;
}

// "out://" becomes "http://" and "outs://" "https://"; only the scheme.
std::string outToHttp(const std::string& link) {
  const auto colon = link.find(':');
  if (colon == std::string::npos || link.compare(0, 3, "out") != 0) return link;
  return "http" + link.substr(3);
}

}  // namespace

void didSelectedModuleButton(QZViewController& page, const networks::ObjectPtr& entity) {
  if (!entity) return;
  const nlohmann::json type = entity->valueForKey("urltype");
  // A urltype stored as text is not converted, so such a record opens nothing.
  if (!type.is_number()) return;
  // Compared as a double, so 1.5 matches no branch instead of being cut down to 1.
  const double t = type.get<double>();
  const std::string link = textValue(*entity, "url");
  const std::string name = textValue(*entity, "servicename");
  const std::string appcode = textValue(*entity, "appcode");
  // These two come from the page and not from the record, which is how they travel from page to
  // page.
  const std::string ownModel = pageQueryText(page, "model");
  const std::string fAppcode = pageQueryText(page, "fAppcode");
  auto nav = page.navigator();
  if (t == 1) {
    RedirectUrlResultParser parser = RedirectUrlResultParser::initWithString(link);
    // The link's own parameters are the base and the record's values go on top. If the link has
    // appcode A and the record has B, B is sent; if the record has none, A stays.
    nlohmann::json query = parser.paramsDic.is_object() ? parser.paramsDic : nlohmann::json::object();
    // On a home page the tapped module becomes the model. Deeper down the page's model is kept,
    // and the module is passed as the service and title.
    if (isHomePage(page)) {
      setIfPresent(query, "model", name);
    } else {
      setIfPresent(query, "model", ownModel);
      setIfPresent(query, "service", name);
      setIfPresent(query, "serviceResId", appcode);
      setIfPresent(query, "title", name);
      setIfPresent(query, "ServiceIconUrl", textValue(*entity, "iconurl"));
      setIfPresent(query, "ServiceDescription", textValue(*entity, "briefIntro"));
      setIfPresent(query, "ServiceWelcomeMsg", textValue(*entity, "welcomeMsg"));
    }
    setIfPresent(query, "fAppcode", fAppcode);
    setIfPresent(query, "appcode", appcode);
    if (nav) nav->openStringWithQuery(parser.vcString, query);
  } else if (t == 2) {
    nlohmann::json query = nlohmann::json::object();
    // A page without a model is treated like a home page here, so the module's name becomes the
    // model.
    if (!isHomePage(page) && !ownModel.empty()) {
      query["model"] = ownModel;
      setIfPresent(query, "service", name);
    } else {
      setIfPresent(query, "model", name);
    }
    setIfPresent(query, "fAppcode", fAppcode);
    setIfPresent(query, "appcode", appcode);
    if (nav) nav->openStringWithQuery(link, query);
  } else if (t == 3) {
    OAGlobalManager::sharedInstance().openThirdAppWithUrlDownloadUrl(link, textValue(*entity, "downloadUrl"));
  } else if (t == 4) {
    // The link came with the service list from the server: it leaves only
    // through the link policy, as the adverts' browser links do.
    // A refused link says so rather than leave the tap unanswered.
    if (!links::mayOpenInSystem(outToHttp(link))) {
      Hud::showWarningWithText(links::kRefusedLinkText);
      return;
    }
    // The same conversion as in the check above, so the link that opens is the one that was
    // checked.
    links::openInSystem(outToHttp(link));
  }
}

}  // namespace shell

// The pieces get no frames here; layoutSubviews places them once the button's size is known.
ModuleButton::ModuleButton() : platform::ui::Button(platform::ui::ButtonType::Custom) {
  iconImageView = std::make_shared<platform::ui::ImageView>();
  iconTitleLabel = std::make_shared<platform::ui::Label>();
  iconTitleLabel->textAlignment = platform::ui::TextAlignment::Center;
  iconTitleLabel->textColor = platform::ui::Color::rgb255(120, 125, 131);
  iconTitleLabel->backgroundColor = platform::ui::Color{};
  // The button takes the touches, not its pieces.
  iconImageView->userInteractionEnabled = false;
  iconTitleLabel->userInteractionEnabled = false;
  addSubview(iconImageView);
  addSubview(iconTitleLabel);
}

ModuleButton::~ModuleButton() {
  // The observer's closure holds a raw pointer to this button, so it must be removed before the
  // button goes. A button that was never laid out has none to remove.
  if (observing_) platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<ModuleButton> ModuleButton::buttonWithType(int32_t type) {
  auto b = std::make_shared<ModuleButton>();
  b->setModuleButtonType(type);
  return b;
}

std::shared_ptr<ModuleButton> ModuleButton::buttonWithTypeServiceEntity(int32_t type,
                                                                        const networks::ObjectPtr& entity) {
  auto b = buttonWithType(type);
  // Must come before updateTitles, which does nothing without a record. A null record still gives
  // a button, with an empty title.
  b->serviceEntity = entity;
  b->setFrame(platform::ui::Rect(0, 0, 140, 80));
  // The icon through the image downloader; the placeholder shows until then.
  platform::ui::setImageWithURL(*b->iconImageView, entity ? shell::textValue(*entity, "iconurl") : std::string(),
                                platform::ui::Image::pictureNamed("icon_home_place"));
  if (entity) {
    b->updateTitles();
    const nlohmann::json t = entity->valueForKey("urltype");
    // A urltype that is not a number becomes 0, a value that matches no branch of the dispatch.
    b->urltype = t.is_number() ? platform::jsonInteger<int32_t>(t, 0) : 0;
    b->url = shell::textValue(*entity, "url");
    b->appcode = shell::textValue(*entity, "appcode");
  }
  return b;
}

void ModuleButton::setModuleButtonType(int32_t type) {
  moduleButtonType_ = type;
  if (type == 1) iconTitleLabel->font = platform::ui::Font::systemFont(14);
}

void ModuleButton::setBadgeNumber(int32_t number) {
  // Stored even when there is no badge yet; the first layout passes it on.
  badgeNumber_ = number;
  if (badge_) badge_->setBadgeNumber(number);
}

// Called when the button is made and again at each language change, so the spoken label follows
// the visible title.
void ModuleButton::updateTitles() {
  if (!serviceEntity) return;
  iconTitleLabel->text = shell::moduleTitle(*serviceEntity);
  accessibilityLabel = iconTitleLabel->text;
}

void ModuleButton::layoutSubviews() {
  // Layout runs many times; the flag keeps the observer from being added again.
  if (!observing_) {
    observing_ = true;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "NN_ChangeAppLanguage", [this](const platform::Notification&) { updateTitles(); });
  }
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  if (!badge_) {
    badge_ = std::make_shared<UIBadgeViewItem>(platform::ui::Rect(0, 10, w, 40));
    badge_->setBadgeNumber(badgeNumber_);
    badge_->userInteractionEnabled = false;
    addSubview(badge_);
  }
  // The base class lays out first, so the frames set below are the ones that last.
  platform::ui::Button::layoutSubviews();
  // At the factory size of 140 by 80 the icon starts at x = 48 and ends at y = 54, and the title
  // starts at y = 60, leaving 6 points between them.
  iconImageView->setFrame(platform::ui::Rect((w - 44) / 2, 10, 44, 44));
  iconTitleLabel->setFrame(platform::ui::Rect(0, h - 20, w, 20));
  iconTitleLabel->font = platform::ui::Font::systemFont(12);
}
