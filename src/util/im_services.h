// What the IM utilities need of the layers above them: the connection
// object, the session manager, the head-picture connection and the server
// record of the session layer, the user database and the main database object
// of the stores. Those layers install their implementation at start-up; until
// then the defaults below answer as a session that has not logged in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace util {

class ImServices {
 public:
  virtual ~ImServices() = default;

  // --- connection object ---
  // The current user's id as decimal text; empty before the first login.
  virtual std::string userId() const { return {}; }
  // Server time in Unix seconds (login time plus local time elapsed).
  virtual int32_t currentServerTime() const;
  // Writes the text into the engine log and answers true while the engine
  // has a context; answers false, writing nothing, without one.
  virtual bool debug(const std::string& text) {
    (void)text;
    return false;
  }
  // Version of the last update instruction of the access server.
  virtual std::string updateVersion() const { return {}; }
  // Makes sure the in-memory employee list is loading (without waiting) and
  // answers the number of records it holds now.
  virtual size_t loadEmployeeListCount() { return 0; }

  // --- session manager ---
  // 1 on mobile data, 0 on Wi-Fi.
  virtual int netType() const { return 0; }
  virtual bool isNetworkOk() const { return false; }

  // --- head-picture connection (list of employees already tried) ---
  virtual bool isDownloadLogoFailEmp(const std::string& empId) {
    (void)empId;
    return false;
  }
  virtual void saveDownloadLogoFailEmp(const std::string& empId) { (void)empId; }

  // --- server record ---
  virtual std::string getLogoUrlByEmpId(const std::string& empId) {
    (void)empId;
    return {};
  }
  virtual std::string getBigLogoUrlByEmpId(const std::string& empId) {
    (void)empId;
    return {};
  }

  // --- user database ---
  virtual void saveCurUserLogoUpdateTime() {}

  // --- main database object ---
  // Posts "NEW_CONVERSATION_NOTIFICATION" with an IM notification of this
  // change kind and info.
  virtual void sendNewConvNotification(const nlohmann::json& info, int cmdType) {
    (void)info;
    (void)cmdType;
  }
};

// The installed services (the defaults above until one is installed).
// Returned as a shared pointer so a caller keeps it alive while it uses it.
std::shared_ptr<ImServices> imServices();
// Installs the services; nullptr restores the defaults.
void setImServices(std::shared_ptr<ImServices> services);

}  // namespace util
