/*
 * Builds two pieces of the home in code, a newspaper tile and an office user header, and fills
 * them from portal data. The tile is filled when a paper is handed to it, while the header reads
 * the shared account on each layout pass and switches between its signed-in and signed-out looks.
 * Both must come from their factories, since the other methods use the subviews without checking
 * for null. A tap on the header goes to its delegate.
 */
#include "shell/home_tiles.h"

#include "NetWorks/http/http_queue.h"
#include "NetWorks/http/http_request.h"
#include "platform/date_format.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image_view.h"
#include "shell/link_policy.h"
#include "shell/module_button.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"
#include "platform/checked_numbers.h"

namespace {

using platform::ui::Rect;

std::shared_ptr<platform::ui::Label> label(Rect frame, double size, platform::ui::Color colour) {
  auto l = std::make_shared<platform::ui::Label>(frame);
  l->font = platform::ui::Font::systemFont(size);
  l->textColor = colour;
  l->backgroundColor = platform::ui::Color::clear();
  return l;
}

}  // namespace

std::shared_ptr<MobilePaperBGView> MobilePaperBGView::loadFromXib() {
  auto v = std::make_shared<MobilePaperBGView>();
  v->setFrame(Rect(0, 0, 300, 110));
  v->backgroundColor = platform::ui::Color::white(0.9);
  v->cornerRadius = 6;
  v->paperImageView = std::make_shared<platform::ui::ImageView>();
  v->paperImageView->setFrame(Rect(10, 10, 70, 90));
  // The title ends at x = 90 + 170 = 260, which leaves the corner from 270 on free for the "new"
  // mark.
  v->titleLabel = label(Rect(90, 10, 170, 22), 16, platform::ui::Color::black());
  v->datetimeLabel = label(Rect(90, 36, 170, 18), 12, platform::ui::Color::gray());
  v->detailLabel = std::make_shared<LineSpaceLabel>(Rect(90, 58, 200, 44));
  v->detailLabel->numberOfLines = 2;
  v->detailLabel->setLineSpace(static_cast<float>(kDetailLineSpacePoints));
  v->detailLabel->setCharSpace(static_cast<float>(kDetailCharSpacePoints));
  v->isNewImageView = std::make_shared<platform::ui::ImageView>();
  v->isNewImageView->setFrame(Rect(270, 6, 24, 24));
  v->isNewImageView->image = platform::ui::Image::pictureNamed("icon_new_badge_568", {24, 24});
  v->isNewImageView->hidden = true;
  for (const platform::ui::ViewPtr& sub : std::initializer_list<platform::ui::ViewPtr>{
           v->paperImageView, v->titleLabel, v->datetimeLabel, v->detailLabel, v->isNewImageView}) {
    v->addSubview(sub);
  }
  return v;
}

void MobilePaperBGView::setMobilePaperEntity(const networks::ObjectPtr& paper) {
  // A null paper is stored too, but the labels and the mark then keep what they showed before.
  mobilePaperEntity = paper;
  if (!paper) return;
  titleLabel->text = shell::textValue(*paper, "title");
  const nlohmann::json ifread = paper->valueForKey("ifread");
  // The mark shows only for a numeric ifread of 0; a missing value or one held as text counts as
  // read and hides it.
  isNewImageView->hidden = !(ifread.is_number() && ifread.get<double>() == 0);
  // A newspaper carries no picture address.
  paperImageView->image = platform::ui::Image::pictureNamed("placeholder_mobilepaper", {70, 90});
  // The release time, seconds since 1970, as a date of the device's zone.
  const std::string released = shell::textValue(*paper, "release_time");
  // The time may come as a number or as text, so both are read; text that holds no number gives 0.
  const nlohmann::json number = paper->valueForKey("release_time");
  int64_t seconds = 0;
  if (number.is_number()) {
    seconds = platform::jsonInteger<int64_t>(number, 0);
  } else {
    const auto parsed = platform::numberInText(released);
    seconds = parsed ? platform::checkedInteger<int64_t>(*parsed, 0) : 0;
  }
  // The formatter is given milliseconds: a release time of 86400 seconds is passed as 86400000.
  // The device's zone decides which day that falls on.
  datetimeLabel->text = platform::formatDate(seconds * 1000, "yyyy.MM.dd", "zh_CN", platform::deviceTimeZoneId());
  detailLabel->text.clear();
}

std::shared_ptr<OfficeUserBGView> OfficeUserBGView::loadFromXib() {
  auto v = std::make_shared<OfficeUserBGView>();
  v->setFrame(Rect(0, 0, platform::ui::Screen::width(), 120));
  v->unLoginView = std::make_shared<platform::ui::View>(v->bounds());
  auto hint = label(Rect(80, 40, 220, 24), 16, platform::ui::Color::white());
  hint->text = shell::localizedText("portal_not_logged_in");
  v->unLoginView->addSubview(hint);
  v->loginedView = std::make_shared<platform::ui::View>(v->bounds());
  const char* kCountKeys[] = {"portal_user_todo", "portal_user_notices", "portal_user_reports"};
  // Points at the three label members, so the loop can create each label in its place. The order
  // must match kCountKeys; column i starts at 80 + i * 75, that is 80, 155 and 230.
  std::shared_ptr<platform::ui::Label>* counts[] = {&v->toDoCountLabel, &v->noticeCountLabel, &v->reportCountLabel};
  for (int i = 0; i < 3; ++i) {
    auto caption = label(Rect(80 + i * 75, 70, 70, 18), 12, platform::ui::Color::white(0.8));
    caption->text = shell::localizedText(kCountKeys[i]);
    *counts[i] = label(Rect(80 + i * 75, 40, 70, 28), 22, platform::ui::Color::white());
    (*counts[i])->text = std::to_string(0);
    v->loginedView->addSubview(caption);
    v->loginedView->addSubview(*counts[i]);
  }
  v->userImageView = std::make_shared<platform::ui::ImageView>();
  v->userImageView->setFrame(Rect(15, 35, 50, 50));
  // A radius of 25 on a 50 point picture gives a circle, and clipping cuts the picture to it.
  v->userImageView->cornerRadius = kPictureCornerPoints;
  v->userImageView->clipsToBounds = true;
  v->officeButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  // The button covers the whole header and is added last, so it lies over the other subviews and a
  // tap anywhere on the header reaches it.
  v->officeButton->setFrame(v->bounds());
  v->officeButton->accessibilityLabel = shell::localizedText("OAOffice");
  // Weak, because the view owns the button that keeps this handler.
  std::weak_ptr<View> weak = v;
  v->officeButton->addTarget(
      [weak](platform::ui::Control& sender) {
        if (auto self = std::static_pointer_cast<OfficeUserBGView>(weak.lock())) self->officeButtonAction(sender);
      },
      platform::ui::kTouchUpInside, v.get());
  for (const platform::ui::ViewPtr& sub : std::initializer_list<platform::ui::ViewPtr>{
           v->unLoginView, v->loginedView, v->userImageView, v->officeButton}) {
    v->addSubview(sub);
  }
  return v;
}

void OfficeUserBGView::layoutSubviews() {
  View::layoutSubviews();
  const REZAAccount& account = *REZAAccountManager::sharedInstance().account();
  const bool signedIn = account.isLogin();
  // Exactly one of the two looks is visible after a layout pass.
  loginedView->hidden = !signedIn;
  unLoginView->hidden = signedIn;
  const std::string url = account.imageurl.value_or("");
  // The picture is fetched only while signed in, so the same address seen
  // signed out first must still be fetched after the sign-in.
  if (url == shownPicture_ && signedIn == shownSignedIn_ && userImageView->image) return;
  // The address and the sign-in state are remembered before the fetch starts, so that later layout
  // passes with the same pair return early and do not load the picture again.
  shownPicture_ = url;
  shownSignedIn_ = signedIn;
  auto placeholder = platform::ui::Image::pictureNamed("icon_userplaceholder", {50, 50});
  // Signed out, the account's address is withheld, so the header does not load that user's
  // picture.
  platform::ui::setImageWithURL(*userImageView, signedIn ? url : std::string(), placeholder);
}

void OfficeUserBGView::officeButtonAction(platform::ui::Control& /*sender*/) {
  if (delegate) delegate->pushViewControllerWithView(*this);
}
