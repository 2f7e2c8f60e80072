// The head-picture change of the user's own profile: the sheet, the
// picker, the form upload to the file service and the announcement of the
// new picture key, which goes out for the logged-in user only; the local
// picture files and the stored key change only once the server accepted it.
#include "org/current_user_info_view_controller.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FileAssistant/trevik_view_controller.h"
#include "org/image_source_picker.h"
#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/background_tasks.h"
#include "util/http_post.h"
#include "util/image_codec.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

void hintAlert(const std::string& messageKey) {
  AlertView::make(util::ui::localized("hint"), util::ui::localized(messageKey), nullptr,
                  util::ui::localized("confirm"))
      ->show();
}

}  // namespace

// The picker and the sheet are shared objects that may outlive this screen, so their links back to
// it are cut here. A delegate is cleared only while it is still this screen.
CurrentUserInfoViewController::~CurrentUserInfoViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (image_picker_) {
    image_picker_->pickerDelegate = nullptr;
    if (image_picker_->delegate == this) image_picker_->delegate = nullptr;
  }
  if (change_sheet_ && change_sheet_->delegate == this) change_sheet_->delegate = nullptr;
}

void CurrentUserInfoViewController::selectAction() {
  auto c = conn::getConn();
  if (!c || !emp_ || !navigationController()) return;
  const std::string own = c->userId.get();
  const std::string path = StringUtil::getLogoFilePathByAndLogo(own, emp_->emp_logo());
  // The small picture must load as an image before anything opens, and it is the fallback path.
  // The big file is merely looked up, with the error_code form of exists, which yields false on
  // failure instead of throwing. The chosen path is kept in a member because galleryPhotoPath()
  // returns it too.
  if (!Image::fromFile(path)) return;
  navigationController()->view()->backgroundColor = Color::black();
  pre_image_full_path_ = path;
  const std::string big = StringUtil::getBigLogoFilePathByAndLogo(own, emp_->emp_logo());
  std::error_code ec;
  if (std::filesystem::exists(big, ec)) pre_image_full_path_ = big;
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(this);
  gallery->setImagePath(pre_image_full_path_);
  navigationController()->pushViewController(gallery, true);
}

void CurrentUserInfoViewController::viewWillDisappear(bool /*animated*/) {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void CurrentUserInfoViewController::presentSheet() {
  change_sheet_ = ActionSheet::make("", this, util::ui::localized("cancel"), "",
                                    {util::ui::localized("chatBackground_take_photo"),
                                     util::ui::localized("chatBackground_choose_photos")});
  // The sheet numbers its buttons itself, so the camera's index is asked for and the library is
  // the next one: with a first index of 1, 1 opens the camera and 2 the library. Any other index
  // does nothing.
  const int first = change_sheet_->firstOtherButtonIndex();
  change_sheet_->completion = [this, first](int index) {
    if (index == first) {
      getCameraPicture();
    } else if (index == first + 1) {
      selectExistingPicture();
    }
  };
  change_sheet_->showInView(view().get());
}

void CurrentUserInfoViewController::willPresentActionSheet(ActionSheet& sheet) {
  sheet.layerBackgroundColor = Color::rgb255(235, 240, 244);
}

void CurrentUserInfoViewController::getCameraPicture() {
  org::presentImagePicker(*this, this, ImagePickerSourceType::Camera, true, image_picker_, this);
}

void CurrentUserInfoViewController::selectExistingPicture() {
  org::presentImagePicker(*this, this, ImagePickerSourceType::PhotoLibrary, true, image_picker_, this);
}

void CurrentUserInfoViewController::navigationControllerWillShowViewControllerAnimated(NavigationController& nav,
                                                                                      ViewController&, bool) {
  if (dynamic_cast<ImagePickerController*>(&nav)) UIAdapterUtil::setStatusBar();
}

ImagePtr CurrentUserInfoViewController::resizeImageToSize(const ImagePtr& image, Size size) {
  return org::resizeImageToSize(image, size);
}

void CurrentUserInfoViewController::requestCommitDownloadDone(int status, const std::string& body) {
  platform::debugLog("-[CurrentUserInfoViewController requestCommitDownloadDone:] %d %s", status, body.c_str());
}

void CurrentUserInfoViewController::requestCommitDownloadWrong(const std::string& error) {
  platform::debugLog("-[CurrentUserInfoViewController requestCommitDownloadWrong:] %s", error.c_str());
  AlertView::make(util::ui::localized("hint"), util::ui::localized("userInfo_download_fail"), nullptr,
                  util::ui::localized("confirm"))
      ->show();
}

void CurrentUserInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                                       const PickedMedia& media) {
  // An edited picture wins over the original. Each step passes a missing result on, so the one
  // test after the dismissal covers no picture, failed scaling and failed encoding, and the picker
  // is dismissed before an alert comes up.
  ImagePtr picked = media.editedImage ? media.editedImage : media.originalImage;
  ImagePtr scaled = picked ? ImageUtil::scaledImageToSizeWithQuality(picked, Size{176, 176}, 3) : nullptr;
  auto jpeg = scaled ? scaled->jpegData(1.0) : std::nullopt;
  picker.dismissViewControllerAnimated(true);
  if (!jpeg) return hintAlert("userInfo_upload_fail");
  data_obj_ = std::move(*jpeg);
  // A new pick starts a new count. The retry in requestCommitDone calls uploadLogo directly and so
  // keeps counting.
  empty_answers_ = 0;
  uploadLogo(data_obj_);
  UserTipsUtil::showLoadingView(util::ui::localized("userInfo_upload_picture"));
}

void CurrentUserInfoViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

void CurrentUserInfoViewController::uploadLogo(const std::string& jpeg) {
  // The bytes are kept for a retry and for the files handleCmd writes. On a retry jpeg is
  // data_obj_ itself, so this assignment changes nothing; the task below takes its own copy.
  data_obj_ = jpeg;
  // The file service's upload, signed like every other upload of it.
  const std::string url = ServerConfig::getLogoFileUploadUrl() + StringUtil::getUploadAddStr("touxiang.png");
  // The task holds the screen weakly, so a slow upload does not keep a closed screen alive; if the
  // screen is gone, the answer is dropped. The answer is handled on the main loop because the
  // handlers touch views.
  std::weak_ptr<ViewController> weak = weak_from_this();
  util::BackgroundTasks::shared().run("own portrait upload", [weak, url, jpeg] {
    const std::vector<util::HttpFormPart> parts = {{"body", jpeg, "touxiang.png", "multipart/form-data"},
                                                   {"uploadtype", "1", "", ""}};
    auto answer = util::httpPostForm(url, parts, kUploadTimeoutSeconds);
    platform::RunLoop::main().post([weak, answer] {
      auto self = std::dynamic_pointer_cast<CurrentUserInfoViewController>(weak.lock());
      if (!self) return;
      if (answer) {
        self->requestCommitDone(answer->status, answer->body);
      } else {
        self->requestCommitWrong("no answer");
      }
    });
  });
}

// The body is the new picture key. It waits in response_, and the bytes in data_obj_, until
// handleCmd sees the server's verdict on the change requested here.
void CurrentUserInfoViewController::requestCommitDone(int status, const std::string& body) {
  response_ = body;
  platform::debugLog("-[CurrentUserInfoViewController requestCommitDone:] %s", body.c_str());
  // A status other than 200 is not retried. With a limit of 3, the first and second empty bodies
  // upload again and the third ends the change, so one pick makes at most three uploads.
  if (status != 200) return requestCommitWrong("status " + std::to_string(status));
  if (body.empty()) {
    // An empty key: the same picture once more, a bounded number of times.
    if (++empty_answers_ >= kMaxEmptyAnswers) return requestCommitWrong("no key");
    return uploadLogo(data_obj_);
  }
  auto c = conn::getConn();
  // On a false return waiting_ stays unset and no answer would be taken, so the loading view has
  // to come down here.
  if (!c || !c->modifyUserInfoAndNewValue(kLogoKeyField, body)) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    return hintAlert("userInfo_request_failed");
  }
  waiting_ = true;
}

void CurrentUserInfoViewController::requestCommitWrong(const std::string& error) {
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  platform::debugLog("-[CurrentUserInfoViewController requestCommitWrong:] %s", error.c_str());
  hintAlert("userInfo_upload_fail");
}

void CurrentUserInfoViewController::handleCmd(const std::string& name, int cmdId) {
  // 15 is the accepted change, 16 the refused one, and 0 under the timeout name means that no
  // answer came.
  const bool answer = (name == "MODIFYUSER_NOTIFICATION" && (cmdId == 15 || cmdId == 16)) ||
                      (name == "TIMEOUT_NOTIFICATION" && cmdId == 0);
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  // An answer counts only while this screen waits for one. The flag is cleared before the outcome
  // is handled, so a second answer to the same change stops here.
  if (!answer || !waiting_) return;
  waiting_ = false;
  if (cmdId == 16) return hintAlert("userInfo_upload_fail");
  if (cmdId == 0) {
    AlertView::make(util::ui::appName(), util::ui::localized("usual_communication_timeout"), nullptr,
                    util::ui::localized("confirm"))
        ->show();
    return;
  }
  auto c = conn::getConn();
  const std::string own = c ? c->userId.get() : std::string();
  if (own.empty()) return;
  platform::debugLog("--modify_userinfo_success---response--here--- %s", response_.c_str());
  c->notifyRecentContactWhenUpdateLogo(response_);
  if (auto db = OrvixDAO::getDatabase()) db->updateUserAvatar(response_, own);
  if (emp_) emp_->setEmp_logo(response_);
  // The deletion is given the user id alone and no key, so it runs before the new files are
  // written and cannot take them along. Both names receive the same bytes, so the big file holds
  // the scaled picture too.
  StringUtil::deleteUserLogoIfExist(own);
  platform::writeFileAtomically(StringUtil::getLogoFilePathByAndLogo(own, response_), data_obj_);
  platform::writeFileAtomically(StringUtil::getBigLogoFilePathByAndLogo(own, response_), data_obj_);
  person_table_->reloadData();
}
