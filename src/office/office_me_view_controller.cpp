/*
 * Runs the me page: a header with portrait, name, position and working days above a short table,
 * and the steps that replace the portrait. queryUserInfo starts two independent requests, one for
 * the user's details and one for the working days; the header's texts are then drawn from the
 * shared account and from daysString. The portrait path comes separately through getPortrait,
 * which fills the header again when it arrives. A new portrait passes from action sheet to picker
 * to cropper to upload, each step started by the callback of the one before. Delayed and
 * asynchronous callbacks mostly hold the page weakly, and the destructor detaches the rest.
 */
#include "office/office_me_view_controller.h"

#include <algorithm>

#include "NetWorks/cache/release_at_exit.h"
#include "NetWorks/qz_rest_client.h"
#include "Utils/controls/image_operations.h"
#include "Utils/controls/view_helpers.h"
#include "office/default_cell.h"
#include "office/office_time.h"
#include "office/personal_page_rows.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measurer.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;

std::string text(const REZAAccount::Text& t) { return t.value_or(""); }

// One table row: the key of its localized title, its picture, its height in points and its place
// in the group, which decides the lines drawn around it. An empty key means a row without a title.
struct MeRow {
  const char* titleKey;
  const char* image;
  double height;
  int32_t position;
};
// The order matters: tableViewCellForRowAtIndexPath treats row 0 as the spacer, and
// tableViewDidSelectRowAtIndexPath opens its screens by the indexes 1 and 2.
constexpr MeRow kMeRows[] = {
    {"", "", 17, GroupTableViewCell::kNoLines},
    {"Document Assistant", "file_helpers_image.png", 45, GroupTableViewCell::kFirst},
    {"Settings", "aboutMe_setting_image.png", 45, GroupTableViewCell::kLast},
};
// Has to equal the number of entries in kMeRows, since it is the bound checked before the table is
// indexed.
constexpr int kMeRowCount = 3;
}  // namespace

namespace office {
// Cuts a square from the left edge, starting 5 pixels down, and works in pixels rather than
// points. A 100 by 200 picture gives a side of 100; a 100 by 100 picture has 95 rows left below
// the top and gives 95. A missing or empty picture gives null, so callers need a fallback.
platform::ui::ImagePtr portraitSquare(const platform::ui::ImagePtr& picture) {
  if (!picture || picture->pixelWidth() <= 0) return nullptr;
  const int w = picture->pixelWidth(), h = picture->pixelHeight();
  // A picture no taller than the square and its 5-pixel top gives the rows
  // it has; nothing is read past its end.
  const int top = std::min(5, std::max(0, h - 1));
  const int side = std::min(w, h - top);
  if (side <= 0) return nullptr;
  return picture->cropped(Rect(0, top, side, side));
}

// Scales a picture so that its shorter side equals width, keeping its proportions. With a width of
// 320, 4000 by 3000 becomes about 426.7 by 320, and 3000 by 4000 becomes 320 by about 426.7. A
// picture narrower than width is returned as it is.
platform::ui::ImagePtr limitPictureToWidth(const platform::ui::ImagePtr& picture, double width) {
  if (!picture || width <= 0) return picture;
  const platform::ui::Size own = picture->size();
  if (own.width < width || own.width <= 0 || own.height <= 0) return picture;
  const platform::ui::Size target = own.height < own.width
                                        ? platform::ui::Size{own.width * width / own.height, width}
                                        : platform::ui::Size{width, own.height * width / own.width};
  auto scaled = utils::imageByScalingAndCroppingForSize(picture, target);
  // If scaling yields nothing, the unscaled picture is used, so the cropper still has something to
  // show.
  return scaled ? scaled : picture;
}
}  // namespace office

// Creates the subviews and their fixed styling; apart from the portrait, their frames come from
// layoutSubviews. The 320-point width is provisional, as the page sets the real one after loading.
// Taps on the portrait and on the button are passed on to handlers that the page supplies as
// blocks.
OfficeMeHeadView::OfficeMeHeadView() : platform::ui::View(Rect(0, 0, 320, kHeightPoints)) {
  backgroundColor = platform::ui::Color::rgb255(30, 63, 126);
  headImageView = std::make_shared<platform::ui::ImageView>(Rect(20, 30, 60, 60));
  headImageView->cornerRadius = 26;
  headImageView->clipsToBounds = true;
  headImageView->accessibilityLabel = "头像";
  headImageView->userInteractionEnabled = true;
  headImageView->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>(
      [this](platform::ui::GestureRecognizer&) { tapHeadView(); }));
  // Creates a white label and adds it to the view at once, so the order of the calls below is also
  // the stacking order.
  auto label = [this](double size) {
    auto l = std::make_shared<platform::ui::Label>();
    l->font = platform::ui::Font::systemFont(size);
    l->textColor = platform::ui::Color::white();
    addSubview(l);
    return l;
  };
  addSubview(headImageView);
  nameLabel = label(18);
  pinyinLabel = label(12);
  positionLabel = label(13);
  addressLabel = label(13);
  loginNameLabel = label(13);
  loginNameLabel->hidden = true;
  workingDaysLabel = label(22);
  workingDaysLabel->textAlignment = platform::ui::TextAlignment::Center;
  workingDaysTitleLabel = label(12);
  workingDaysTitleLabel->textAlignment = platform::ui::TextAlignment::Center;
  informationButton = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom);
  informationButton->setTitle(">");
  informationButton->setTitleColor(platform::ui::Color::white());
  informationButton->accessibilityLabel = "个人信息";
  informationButton->addTarget([this](platform::ui::Control&) { personInformationClick(); },
                               platform::ui::kTouchUpInside);
  addSubview(informationButton);
}

// Fills the header from plain values and can be called repeatedly. A missing path, an empty one or
// a file that yields no usable square ends in the placeholder picture. The working days number is
// not touched here; the page sets it directly.
void OfficeMeHeadView::loadViewWithHeadImageNamePositionApartmentLoginName(
    const std::optional<std::string>& imagePath, const std::string& name, const std::string& position,
    const std::string& apartment, const std::string& loginName) {
  headImageView->cornerRadius = 26;
  headImageView->clipsToBounds = true;
  platform::ui::ImagePtr portrait;
  if (imagePath && !imagePath->empty()) portrait = office::portraitSquare(platform::ui::Image::fromFile(*imagePath));
  headImageView->image = portrait ? portrait : platform::ui::Image::pictureNamed("icon_userplaceholder");
  loginNameLabel->text = loginName;
  nameLabel->text = name;
  positionLabel->text = position;
  addressLabel->text = apartment;
  // Measured with the same 18-point system font as nameLabel, so the login name can start 5 points
  // after the end of the name. With the name at x 95 and 40 points wide, it starts at x 140.
  const double nameWidth =
      platform::ui::TextMeasurer::current()->boundingSize(name, platform::ui::Font::systemFont(18), {320, 21}).width;
  const Rect n = nameLabel->frame();
  const Rect l = loginNameLabel->frame();
  loginNameLabel->setFrame(Rect(n.origin.x + nameWidth + 5, l.origin.y, l.width(), l.height()));
  loginNameLabel->hidden = true;
  workingDaysTitleLabel->text = shell::localizedText("Working Days");
}

// Places the texts from the left and the working days and button from the right edge. At a width
// of 320 the days run from x 190 to 280 and the button from 286 to 314.
void OfficeMeHeadView::layoutSubviews() {
  const double w = bounds().width();
  nameLabel->setFrame(Rect(95, 28, w - 200, 24));
  positionLabel->setFrame(Rect(95, 56, w - 200, 18));
  addressLabel->setFrame(Rect(95, 76, w - 200, 18));
  // Keeps the x computed from the name's width when the header was filled, and sets the other
  // values.
  loginNameLabel->setFrame(Rect(loginNameLabel->frame().origin.x, 30, 80, 18));
  workingDaysLabel->setFrame(Rect(w - 130, 34, 90, 28));
  workingDaysTitleLabel->setFrame(Rect(w - 130, 62, 90, 16));
  informationButton->setFrame(Rect(w - 34, 44, 28, 30));
}

OfficeMeViewController::OfficeMeViewController(const std::string& url, const shell::Query& query)
    : QZListViewController(url, query) {
  // queryUserInfo calls shared_from_this, which does not work while the object is still being
  // constructed, so the first query has to wait for the run loop. The callback uses a bare this,
  // which is why the destructor cancels it.
  firstQuery_ = platform::RunLoop::main().performAfterDelay(office::millisOf(kFirstQueryDelaySeconds), this,
                                                            [this] { queryUserInfo(false); });
}

// The sheet, picker and cropper may outlive the page while they are on screen, and each holds a
// plain pointer to it as delegate, so those pointers are cleared. The notification observers
// capture this as well and have to be removed.
OfficeMeViewController::~OfficeMeViewController() {
  firstQuery_.cancel();
  if (portraitSheet) portraitSheet->delegate = nullptr;
  if (imagePicker) imagePicker->pickerDelegate = nullptr;
  if (imageCropper) imageCropper->delegate = nullptr;
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (workingDaysApi) workingDaysApi->cancelRequest();
}

void OfficeMeViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  navigationItem().leftBarButtonItems.clear();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The account already holds the saved value when this arrives from the edit page, so the header
  // shows it at once and the query then fetches the server's version.
  center.addObserver(this, "RefreshUserInfoData", [this](const platform::Notification&) {
    reloadHeadFromAccount();
    queryUserInfo(true);
  });
  // Another account has another user id, so the portrait is fetched again along with the details.
  center.addObserver(this, "NN_SwitchUserAccount", [this](const platform::Notification&) {
    reloadHeadFromAccount();
    queryUserInfo(true);
    getPortrait();
  });
  // A language chosen elsewhere shows at once on this tab too.
  center.addObserver(this, "NN_ChangeAppLanguage", [this](const platform::Notification&) {
    QZViewController::setTitle(shell::localizedText("Me"));
    rebuildTitles();
    if (tableView) tableView->reloadData();
    reloadHeadFromAccount();
  });
  const Rect b = view()->bounds();
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, b.width(), b.height()),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  tableView->separatorStyle = platform::ui::TableViewCellSeparatorStyle::None;
  tableView->backgroundColor = platform::ui::Color::clear();
  view()->addSubview(tableView);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Registers a step that lets go of both data providers at exit. It captures the page weakly, so
  // the registration does not keep the page alive.
  networks::releaseAtExit(weak, [weak] {
    if (auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock())) {
      self->setMyProvider(nullptr);
      self->userInfoDataProvider.reset();
    }
  });
  // Tapping the empty view repeats the query. Before the first queryUserInfo there is no provider,
  // and the tap does nothing.
  emptyView()->tapBlock = [weak] {
    if (auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock()); self && self->userInfoDataProvider) {
      self->userInfoDataProvider->query();
    }
  };
  // The pictures do not depend on the language, so they are filled once, while rebuildTitles
  // renews the titles. Both lists follow the row order of kMeRows.
  for (const MeRow& r : kMeRows) imageArray.push_back(r.image);
  tableheaderView = OfficeMeHeadView::loadFromXib();
  tableheaderView->setFrame(Rect(0, 0, b.width(), OfficeMeHeadView::kHeightPoints));
  // The first query is scheduled by the constructor and may be answered before the view is loaded,
  // so a number already received is shown here.
  tableheaderView->workingDaysLabel->text = daysString;
  reloadHeadFromAccount();
  // The page owns the header and the header owns this block, so a strong capture would keep both
  // alive for good.
  tableheaderView->tapHeadViewBlock = [weak] {
    if (auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock())) self->tapHeadView();
  };
  tableheaderView->personInfomationBlock = [weak] {
    auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock());
    if (auto nav = self ? self->navigator() : nullptr) {
      nav->openURLWithQuery("vivuruza://PersonInformationViewController", std::nullopt);
    }
  };
  tableView->setTableHeaderView(tableheaderView);
  rebuildTitles();
  getPortrait();
}

// Renews title, rows and portrait at each appearance, so that changes made while the page was off
// screen show on return.
void OfficeMeViewController::viewWillAppear(bool animated) {
  QZListViewController::viewWillAppear(animated);
  QZViewController::setTitle(shell::localizedText("Me"));
  rebuildTitles();
  if (tableView) tableView->reloadData();
  getPortrait();
}

void OfficeMeViewController::rebuildTitles() {
  // This runs on each appearance and language change, so the old titles have to go first or the
  // list would grow and the rows would keep their former texts.
  titleArray.clear();
  for (const MeRow& r : kMeRows) titleArray.push_back(*r.titleKey ? shell::localizedText(r.titleKey) : "");
}

void OfficeMeViewController::reloadHeadFromAccount() {
  // The observers are registered before the header is created, and a query can be answered before
  // the view loads, so the header may still be missing.
  if (!tableheaderView) return;
  const auto& a = *REZAAccountManager::sharedInstance().account();
  // No path is passed, so the placeholder stands in until a getPortrait call answers.
  tableheaderView->loadViewWithHeadImageNamePositionApartmentLoginName(std::nullopt, text(a.name), text(a.position),
                                                                       text(a.apartment), text(a.loginName));
}

// Asks for the portrait's file path and fills the header when it comes. The account is read again
// inside the callback, so the texts are those current at that time and not those at the time of
// the request.
void OfficeMeViewController::getPortrait() {
  const std::string user = text(REZAAccountManager::sharedInstance().account()->userid);
  std::weak_ptr<ViewController> weak = weak_from_this();
  shell::ImEntry::current().getPortraitPathCompletionHandler(user, [weak](const std::optional<std::string>& path) {
    auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock());
    if (!self || !self->tableheaderView) return;
    const auto& a = *REZAAccountManager::sharedInstance().account();
    self->tableheaderView->loadViewWithHeadImageNamePositionApartmentLoginName(
        path, text(a.name), text(a.position), text(a.apartment), text(a.loginName));
  });
}

// Requests the user's details and the working days for the current account. The provider is
// created once and kept, but it gets the user id on each call because the account may have been
// switched. The two requests use different keys: userid for the details, loginName for the days.
void OfficeMeViewController::queryUserInfo(bool refresh) {
  const auto& a = *REZAAccountManager::sharedInstance().account();
  if (!userInfoDataProvider) userInfoDataProvider = DataProvider::initWithDelegate<OfficeMeUserInfoDataProvider>(this);
  userInfoDataProvider->setParamListWithUserid(text(a.userid));
  if (refresh) {
    userInfoDataProvider->refresh();
  } else {
    userInfoDataProvider->query();
  }
  // A request still running may belong to the previous account. It is cancelled and replaced, and
  // the callbacks compare pointers, so a late answer from it is not taken for the new one.
  if (workingDaysApi) workingDaysApi->cancelRequest();
  std::weak_ptr<ServerApiDelegate> delegate = std::static_pointer_cast<OfficeMeViewController>(shared_from_this());
  workingDaysApi = PortalApi::make("ServerTotalWorkDaysApi", delegate);
  workingDaysApi->setParamList("setParamListWithWorkUserid:", {text(a.loginName)});
  QZRestClient::execute(workingDaysApi);
}

int OfficeMeViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) { return kMeRowCount; }

double OfficeMeViewController::tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  return ip.row >= 0 && ip.row < kMeRowCount ? kMeRows[ip.row].height : 0;
}

platform::ui::TableViewCellPtr OfficeMeViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                     platform::ui::IndexPath ip) {
  // A cell from the reuse queue may have served any row, so whatever the spacer branch changes has
  // to be set back in the other branch.
  auto cell = std::dynamic_pointer_cast<DefaultCell>(table.dequeueReusableCellWithIdentifier("OfficeDefaultCell"));
  if (!cell) cell = DefaultCell::loadFromXib();
  // An index outside the table gives an unfilled cell; going on would read past the end of
  // kMeRows.
  if (ip.row < 0 || ip.row >= kMeRowCount) return cell;
  cell->titleLabel->text = ip.row < static_cast<int>(titleArray.size()) ? titleArray[static_cast<size_t>(ip.row)] : "";
  cell->setImageName(imageArray.size() > static_cast<size_t>(ip.row) ? imageArray[static_cast<size_t>(ip.row)] : "");
  if (ip.row == 0) {
    office::makeSpacer(*cell);
    cell->contentView().alpha = 0;
  } else {
    cell->backgroundColor = platform::ui::Color::white();  // a reused spacer is a row again
    cell->contentView().alpha = 1;
    cell->contentView().backgroundColor = platform::ui::Color::white();
    cell->selectionStyle = platform::ui::TableViewCellSelectionStyle::Gray;
    cell->setCellPositionType(kMeRows[ip.row].position);
  }
  return cell;
}

// Row 1 pushes the file assistant if the messaging part supplies a screen, and row 2 opens the
// settings by URL. The spacer in row 0 leads nowhere.
void OfficeMeViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row == 1) {
    if (auto screen = shell::ImEntry::current().makeImScreen("FileAssistantViewController")) {
      if (auto* nav = navigationController()) nav->pushViewController(screen, true);
    }
  } else if (ip.row == 2) {
    if (auto nav = navigator()) nav->openStringWithQuery("vivuruza://SettingViewController?settingType=1", std::nullopt);
  }
}

void OfficeMeViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  // The base class sees the result of any provider first; the rest applies to the user info
  // provider alone.
  if (!provider || provider != userInfoDataProvider.get()) return;
  if (tableView) tableView->reloadData();
  // Draws the new texts with the placeholder, after which getPortrait brings the picture back. The
  // notification goes out last, when this page has already taken the new data.
  reloadHeadFromAccount();
  getPortrait();
  platform::NotificationCenter::defaultCenter().post("RefreshOfficeUserView");
}

void OfficeMeViewController::netRequestFailed(DataProvider* provider) {
  QZListViewController::netRequestFailed(provider);
  if (!provider || provider != userInfoDataProvider.get()) return;
  std::string message;
  // Each test protects the next: contains is meaningful for an object, and reading a value that is
  // not a string as a string would throw.
  if (provider->dic.is_object() && provider->dic.contains("msg") && provider->dic["msg"].is_string()) {
    message = provider->dic["msg"].get<std::string>();
  }
  // An answer without a message still says the request failed (an empty
  // toast would tell the user nothing).
  shell::Hud::showWarningWithText(message.empty() ? "数据请求失败" : message);
}

void OfficeMeViewController::serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) {
  if (!workingDaysApi || api != workingDaysApi.get()) return;
  const nlohmann::json dic = result.dic.value_or(nlohmann::json::object());
  // An answer without days leaves the number shown so far.
  if (!dic.is_object() || !dic.contains("days")) return;
  const nlohmann::json& days = dic["days"];
  // The server's value may be text or a number: "12" is taken as it is, 12 is written out as 12,
  // and null clears the label. The result is kept in daysString so that a header created later can
  // show it.
  daysString = days.is_string() ? days.get<std::string>() : days.is_null() ? "" : platform::dumpReplacing(days);
  if (tableheaderView) tableheaderView->workingDaysLabel->text = daysString;
}

// A failed working days request stays silent and keeps the last number, since the rest of the page
// works without it. Other requests get the base class's handling.
void OfficeMeViewController::serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) {
  if (workingDaysApi && api == workingDaysApi.get()) return;
  QZListViewController::serverApi_FinishedFailed(api, result);
}

void OfficeMeViewController::serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) {
  if (workingDaysApi && api == workingDaysApi.get()) return;
  QZListViewController::serverApi_RequestFailed(api, error);
}

// ---- the portrait ----

void OfficeMeViewController::setViewHeightBelowBars(double inset) {
  // Origin and width stay; the height becomes the screen's less the inset. On a 667-point screen
  // an inset of 64 would give 603.
  const Rect f = view()->frame();
  view()->setFrame(Rect(f.origin.x, f.origin.y, f.width(), platform::ui::Screen::height() - inset));
}

// Resizes the view for the open sheet and offers the two sources. The height is set back when the
// sheet is about to dismiss, or when the picker is cancelled.
void OfficeMeViewController::tapHeadView() {
  setViewHeightBelowBars(kSheetOpenInsetPoints);
  portraitSheet = platform::ui::ActionSheet::make("", this, shell::localizedText("Cancel"), "",
                                                  {"拍照", "从手机相册选取"});
  portraitSheet->tag = kPortraitSheetTag;
  // Prefers the superview as host, because its frame is not changed by the resizing above.
  platform::ui::View* host = view()->superview() ? view()->superview() : view().get();
  portraitSheet->showInView(host);
}

void OfficeMeViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  if (sheet.tag != kPortraitSheetTag) return;
  // The indexes follow the order of the titles given in tapHeadView: camera first, then album.
  // Cancelling matches neither and opens nothing.
  if (index == 0) {
    openPicker(platform::ui::ImagePickerSourceType::Camera);
  } else if (index == 1) {
    openPicker(platform::ui::ImagePickerSourceType::PhotoLibrary);
  }
}

void OfficeMeViewController::actionSheetWillDismissWithButtonIndex(platform::ui::ActionSheet& sheet, int) {
  if (sheet.tag == kPortraitSheetTag) setViewHeightBelowBars(kSheetClosedInsetPoints);
}

// Creates the picker and presents it through the navigator. The page keeps it in imagePicker so
// that the destructor can still clear its delegate.
void OfficeMeViewController::openPicker(platform::ui::ImagePickerSourceType source) {
  // A missing source (no camera, no album access) opens nothing. The camera
  // is there only while it has a still picture to take, so an available
  // camera is one that offers still pictures.
  using platform::ui::ImagePickerController;
  if (!ImagePickerController::isSourceTypeAvailable(source)) return;
  auto nav = navigator();
  if (!nav) return;
  imagePicker = std::make_shared<platform::ui::ImagePickerController>();
  imagePicker->sourceType = source;
  // The picker's own editing step is off because ImageCropperViewController does the cropping
  // afterwards.
  imagePicker->allowsEditing = false;
  imagePicker->pickerDelegate = this;
  // A portrait is taken of oneself: the front lens when the phone has one.
  if (source == platform::ui::ImagePickerSourceType::Camera &&
      ImagePickerController::isCameraDeviceAvailable(platform::ui::ImagePickerCameraDevice::Front)) {
    imagePicker->cameraDevice = platform::ui::ImagePickerCameraDevice::Front;
  }
  nav->presentViewController(imagePicker, true);
}

void OfficeMeViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::ui::ImagePickerController& picker, const platform::ui::PickedMedia& media) {
  // Media other than a still image becomes null here; the picker is still dismissed, but no
  // cropper follows.
  platform::ui::ImagePtr original = media.mediaType == platform::ui::kMediaTypeImage ? media.originalImage : nullptr;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The cropper is presented from the completion block, so that the picker is gone before another
  // screen comes up. The picker is released there too and so lasts through its own dismissal.
  picker.dismissViewControllerAnimated(true, [weak, original] {
    auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock());
    if (!self) return;
    self->imagePicker.reset();
    if (!original) return;
    // The shorter side is brought to the screen's width, so a large photo is not held at full size
    // during cropping.
    auto scaled = office::limitPictureToWidth(original, platform::ui::Screen::width());
    self->imageCropper = std::make_shared<ImageCropperViewController>(
        scaled,
        Rect(0, ImageCropperViewController::kCropTopPoints, self->view()->bounds().width(),
             ImageCropperViewController::kCropHeightPoints),
        ImageCropperViewController::kMaxZoom);
    self->imageCropper->delegate = self.get();
    self->presentViewController(self->imageCropper, true);
  });
}

void OfficeMeViewController::imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
  imagePicker.reset();
  setViewHeightBelowBars(kSheetClosedInsetPoints);
}

// Scales the cropped picture to the fixed upload size, sends it and closes the cropper without
// waiting for the answer. The HUD added first stays up until portraitUploaded hides it.
void OfficeMeViewController::imageCropperDidFinished(ImageCropperViewController& cropper,
                                                     const platform::ui::ImagePtr& edited) {
  platform::ui::ProgressHUD::showHUDAddedTo(*view(), true);
  auto picture = utils::originImageScaleToSize(edited, {kUploadWidthPixels, kUploadHeightPixels});
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The picture is captured so that, on success, the header shows the very image that was sent,
  // without loading it again.
  shell::ImEntry::current().setPortraitCompletionHandler(picture, [weak, picture](int result, const std::string&) {
    if (auto self = std::static_pointer_cast<OfficeMeViewController>(weak.lock())) {
      self->portraitUploaded(result, picture);
    }
  });
  cropper.delegate = nullptr;
  cropper.dismissViewControllerAnimated(true);
  // Released last, because this member may hold the final reference to the object that cropper
  // refers to.
  imageCropper.reset();
}

void OfficeMeViewController::imageCropperDidCancel(ImageCropperViewController& cropper) {
  cropper.delegate = nullptr;
  cropper.dismissViewControllerAnimated(true);
  imageCropper.reset();
}

// Ends an upload; a result of 0 means success. The header changes on success alone, whereas the
// HUD is hidden and a message shown in either case.
void OfficeMeViewController::portraitUploaded(int result, const platform::ui::ImagePtr& picture) {
  if (result == 0 && tableheaderView) {
    if (auto square = office::portraitSquare(picture)) tableheaderView->headImageView->image = square;
  }
  // No pointer to the HUD was kept when it was added, so it is found among the subviews by its
  // type.
  for (const auto& sub : view()->subviews()) {
    if (auto* hud = dynamic_cast<platform::ui::ProgressHUD*>(sub.get()); hud && hud->isShown()) hud->hide(true);
  }
  shell::Hud::showWarningWithText(result == 0 ? "上传成功" : "请求失败");
}
