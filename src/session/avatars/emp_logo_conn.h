// Employee avatars: after each login the server lists the employees whose
// avatar changed since the stored stamp (pages of 160); each listed avatar
// that is already on the device is fetched again, once, and replaces the old
// file only when the new one decodes as a picture. Also the portal's avatar
// by account, and the list of employees whose download failed during this
// login, which the download routines consult so they do not try again.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct _GetUserHeadIconListAck;

class EmpLogoConn {
 public:
  static std::shared_ptr<EmpLogoConn> getConn();

  // True when a sync request went out.
  bool syncEmpLogo();
  void processEmpLogoSyncAck(const _GetUserHeadIconListAck& ack);
  void saveEmpLogo2();
  // Posts "com_tormi_orvix_im_getportrait" {"logo_path": ...} in every case.
  void downloadLogoByUserAccount(const std::string& account);

  void saveDownloadLogoFailEmp(const std::string& empId);
  bool isDownloadLogoFailEmp(const std::string& empId);
  void clearAllDownloadLogoFailEmp();
  // A new login: a sync of the last one whose pages never all came is over.
  void forgetOpenSync();

  // Fetches the employee's avatar in the background; the files on the
  // device change only when the answer decodes as a picture.
  static void refreshEmpLogo(const std::string& empId);

  int32_t empLogoPage = 0;
  std::vector<std::string> updateEmpLogoArray;  // under sync_mutex_ while a sync runs
  std::vector<std::string> downloadLogoFailEmpArray() const;

 private:
  // The sync's state: set by syncEmpLogo on the task queue, read by the
  // answers on the message thread.
  std::mutex sync_mutex_;
  bool sync_open_ = false;
  std::set<std::string> listed_;  // ids of updateEmpLogoArray
  mutable std::mutex add_mutex;
  std::vector<std::string> download_fail_;
};
