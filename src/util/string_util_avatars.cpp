// Avatar downloads of StringUtil. Each fetch runs in the background; a new
// avatar replaces the files on the device only after it decoded as a
// picture, and every file is written to a temporary name and renamed.
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "util/StringUtil.h"
#include "util/background_tasks.h"
#include "util/console.h"
#include "util/http_fetch.h"
#include "util/im_services.h"
#include "util/tunables.h"

namespace fs = std::filesystem;

namespace {

// With the error code overload a missing or unreadable path answers false instead of throwing; a
// folder is not a file here either.
bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Removes the employee's avatar files except the one just written.
void deleteOtherLogos(const std::string& empId, const std::string& keep) {
  // The "0" has no effect on the paths, which depend on the employee id and the kind of avatar.
  const std::string normal = StringUtil::getLogoFilePathByAndLogo(empId, "0");
  std::error_code ec;
  for (const std::string& path : {StringUtil::getBigLogoFilePathByAndLogo(empId, "0"),
                                  StringUtil::getMicroLogoFilePathByAndLogo(empId, "0"), normal}) {
    if (path != keep) fs::remove(path, ec);
  }
}

// Listeners get the id and a constant logo value, so they have to reload the file to see the
// change.
nlohmann::json logoNotice(const std::string& empId) {
  return {{"emp_id", empId}, {"emp_logo", "0"}};
}

}  // namespace

// Answers false on every path, so the result says nothing about the download; success is announced
// later through sendUserlogoChangeNotification. An employee already marked as tried, or whose
// stored avatar still decodes, is not queued.
bool StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl(const std::string& empId,
                                                       const std::string& logo, bool) {
  auto services = util::imServices();
  if (services->isDownloadLogoFailEmp(empId)) return false;
  // Decodes the file rather than testing that it exists, so a damaged avatar does not block a new
  // download.
  if (util::loadImageFile(getLogoFilePathByAndLogo(empId, logo))) return false;
  // Marked as tried when queued, not when run: while the workers wait on a
  // slow service, each redraw of a list would queue the same avatar again.
  services->saveDownloadLogoFailEmp(empId);

  // The task runs after this method has returned, so it captures copies of the strings. It asks
  // for the services again and thus uses those installed when it runs.
  util::BackgroundTasks::shared().runInPool(util::kAvatarDownloadPool, util::kAvatarDownloadWorkers, [empId, logo] {
    auto services = util::imServices();
    const std::string url = services->getLogoUrlByEmpId(empId);
    auto body = util::httpGet(url, util::FetchKind::kAvatar, getRequestTimeout());
    if (!body || body->empty()) {
      util::console("头像下载失败" + logo);
      return;
    }
    auto image = util::decodeImage(*body);
    const std::string path = getLogoFilePathByAndLogo(empId, "0");
    // The picture is stored as JPEG although its path ends in ".png"; whoever reads it must go by
    // the content, as stb does. An undecodable body leaves this string empty, which the next check
    // treats like a failed save.
    const std::string jpeg =
        image ? util::encodeJpeg(*image, util::kDownloadedLogoJpegQuality) : std::string();
    if (jpeg.empty() || !platform::writeFileAtomically(path, jpeg)) {
      // The employee keeps the avatar files it had.
      util::console("头像下载成功保存失败，" + logo);
      return;
    }
    // Runs only after the new file is in place, and clears the big and micro versions of the
    // former picture. The micro one is rebuilt next. The big one has to be gone before
    // downloadBigUserLogoByEmpIdAndEmpLogo, which does nothing while its file exists.
    deleteOtherLogos(empId, path);
    // image holds a value here: without one jpeg is empty and the task has already returned.
    createAndSaveMicroLogoAndEmpIdAndLogo(*image, empId, "0");
    util::console("头像下载成功保存成功，emp is " + empId + " ,emp logo is " + logo);
    if (empId == services->userId()) {
      downloadBigUserLogoByEmpIdAndEmpLogo(empId, "0");
      services->saveCurUserLogoUpdateTime();
    }
    sendUserlogoChangeNotification(logoNotice(empId));
  });
  return false;
}

// The user id is read when the task runs, not when it is queued, and without a login the task ends
// quietly. The tried mark is set but not consulted, so each call fetches the avatar anew.
void StringUtil::downloadCurUserLogo() {
  util::BackgroundTasks::shared().runInPool(util::kAvatarDownloadPool, util::kAvatarDownloadWorkers, [] {
    auto services = util::imServices();
    const std::string empId = services->userId();
    if (empId.empty()) return;
    const std::string url = services->getLogoUrlByEmpId(empId);
    services->saveDownloadLogoFailEmp(empId);
    auto body = util::httpGet(url, util::FetchKind::kAvatar, getRequestTimeout());
    if (!body || body->empty()) {
      util::console("当前用户头像下载失败" + empId);
      return;
    }
    auto image = util::decodeImage(*body);
    const std::string jpeg =
        image ? util::encodeJpeg(*image, util::kDownloadedLogoJpegQuality) : std::string();
    if (jpeg.empty() || !platform::writeFileAtomically(getLogoFilePathByAndLogo(empId, "0"), jpeg)) {
      util::console("当前用户头像下载成功保存失败，" + empId);
      return;
    }
    util::console("当前用户头像下载成功保存成功，emp is " + empId + " ,emp logo is 0");
    createAndSaveMicroLogoAndEmpIdAndLogo(*image, empId, "0");
    sendUserlogoChangeNotification(logoNotice(empId));
    downloadBigUserLogoByEmpIdAndEmpLogo(empId, "0");
    services->saveCurUserLogoUpdateTime();
  });
}

void StringUtil::downloadBigUserLogoByEmpIdAndEmpLogo(const std::string& empId,
                                                      const std::string& logo) {
  // The path is fixed before queueing, so the file lands in the folder of the user at the time of
  // the call, even if the user changes while the task waits. The URL is looked up when the task
  // runs.
  const std::string path = getBigLogoFilePathByAndLogo(empId, logo);
  if (fileExists(path)) return;
  util::BackgroundTasks::shared().runInPool(util::kAvatarDownloadPool, util::kAvatarDownloadWorkers, [empId, path] {
    const std::string url = util::imServices()->getBigLogoUrlByEmpId(empId);
    auto body = util::httpGet(url, util::FetchKind::kBigAvatar, getRequestTimeout());
    // Kept as received, but only once it is known to be a picture.
    if (body && !body->empty() && util::isDecodableImage(*body)) {
      platform::writeFileAtomically(path, *body);
    }
  });
}

// Writes the micro avatar from an already decoded picture. The download tasks ignore the result,
// so a failure here leaves the normal avatar in place and the change is still announced.
bool StringUtil::createAndSaveMicroLogoAndEmpIdAndLogo(const util::Image& image,
                                                       const std::string& empId,
                                                       const std::string& logo) {
  auto micro = util::scaleImage(image, util::kMicroLogoWidthPx, util::kMicroLogoHeightPx);
  if (!micro) {
    util::console("生成微头像失败");
    return false;
  }
  const std::string jpeg = util::encodeJpeg(*micro, util::kMicroLogoJpegQuality);
  if (jpeg.empty() || !platform::writeFileAtomically(getMicroLogoFilePathByAndLogo(empId, logo), jpeg)) {
    util::console("保存微头像失败");
    return false;
  }
  return true;
}

// Takes the same steps as the micro version but writes to the normal avatar's path, so it replaces
// the employee's present avatar. The logo argument does not alter that path.
bool StringUtil::createAndSaveSmallLogoAndEmpIdAndLogo(const util::Image& bigImage,
                                                       const std::string& empId,
                                                       const std::string& logo) {
  auto small = util::scaleImage(bigImage, util::kSmallLogoWidthPx, util::kSmallLogoHeightPx);
  if (!small) {
    util::console("根据大头像生成小头像失败");
    return false;
  }
  const std::string jpeg = util::encodeJpeg(*small, util::kSmallLogoJpegQuality);
  if (jpeg.empty() || !platform::writeFileAtomically(getLogoFilePathByAndLogo(empId, logo), jpeg)) {
    util::console("根据大头像保存小头像失败");
    return false;
  }
  return true;
}

// Goes through the installed services; with the default ones nothing is sent.
void StringUtil::sendUserlogoChangeNotification(const nlohmann::json& info) {
  util::imServices()->sendNewConvNotification(info, 16);
}

void StringUtil::waitForLogoDownloads() { util::BackgroundTasks::shared().waitUntilIdle(); }
