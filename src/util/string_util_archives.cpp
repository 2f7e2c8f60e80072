// The database archive "Orvix_encrypt.zip" of StringUtil. The password
// comes from the deployment settings and never reaches a log.
#include <filesystem>
#include <system_error>

#include "platform/deployment_settings.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/console.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;

// Extracts into the current user's folder and accepts just the two named databases; another entry
// is reported as kUnexpectedEntry. The archive is deleted only after kOk, so every failure leaves
// it in place.
bool StringUtil::unzipDb() {
  const std::string archive = getZipDbFilePath();
  const std::string password = platform::DeploymentSettings::current().archivePassword;
  const util::ExtractResult result = util::extractZipArchive(
      archive, password, getFileDir(), {"orvix.sqlite", "orvix_user.sqlite"});
  switch (result) {
    case util::ExtractResult::kOk:
      break;
    case util::ExtractResult::kUnexpectedEntry:
      LogUtil::debug("+[StringUtil unzipDb] 压缩文件含有不允许的条目，已拒绝");
      return false;
    default:
      return false;  // the archive stays for the caller to judge
  }
  LogUtil::debug("+[StringUtil unzipDb] 解压数据库文件成功");
  std::error_code ec;
  // A failed delete is ignored: true means the databases were extracted, not that the archive is
  // gone.
  fs::remove(archive, ec);
  LogUtil::debug("+[StringUtil unzipDb] 删除压缩文件");
  return true;
}

bool StringUtil::zipDb() {
  const std::string password = platform::DeploymentSettings::current().archivePassword;
  // Each pair holds the entry name inside the archive and the file on disk it is read from.
  const std::vector<std::pair<std::string, fs::path>> sources = {
      {"orvix.sqlite", getDataDbFilePath()},
      {"orvix_user.sqlite", fs::path(getHomeDir()) / "orvix_user.sqlite"},
  };
  // Success needs every source written: a count of 1 out of 2 answers false.
  const bool ok = util::writeZipArchive(getZipDbFilePath(), password, sources) == sources.size();
  if (ok) util::console("压缩数据库文件成功");
  return ok;
}
