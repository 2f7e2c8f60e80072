// The records the side stores fill from their rows and take from their
// callers: public-service accounts, messages and articles; apps, app
// notices and app operation records; and the special-list entries of the
// permission store. A new record has every number 0 and every text empty.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/records/permission_model.h"

class ServiceModel {
 public:
  int32_t serviceId = 0;
  std::string serviceCode;
  std::string serviceName;
  std::string servicePinyin;
  std::string serviceUrl;
  std::string serviceIcon;
  std::string serviceDesc;
  int32_t followFlag = 0;
  int32_t rcvMsgFlag = 0;
  std::string lastInputMsg;
  int32_t serviceType = 0;  // 0 listed under the entry; 1 own conversation
  int32_t serviceStatus = 0;
};

class ServiceMessageDetail {
 public:
  int32_t msgId = 0;
  int32_t serviceMsgId = 0;
  int32_t serviceId = 0;
  int32_t row = 0;
  std::string msgBody;
  std::string msgUrl;
  std::string msgLink;
  bool isPicExists = false;
  bool isPicDownloading = false;
};

class ServiceMessage {
 public:
  int32_t msgId = 0;
  int32_t serviceId = 0;
  int32_t msgTime = 0;
  std::string msgBody;
  std::string msgUrl;
  std::string msgLink;
  int32_t msgType = 0;  // 0 text, 1 articles, other: no articles
  int32_t msgFlag = 0;  // 1 received, 0 sent
  int32_t readFlag = 0; // 1 unread
  int32_t sendFlag = 0;
  int32_t fileSize = 0;
  int32_t redDotFlag = 0;
  std::vector<std::shared_ptr<ServiceMessageDetail>> detail;
  std::string msgTimeDisplay;
  std::string singlePsMsgDate;
  bool isTimeDisplay = false;
};

// An app-platform token issued for one user.
class APPToken {
 public:
  std::string usercode;
  std::string token;
};

class APPListModel {
 public:
  std::string appid;
  int32_t synctype = 0;  // 1 added, 2 changed, 3 removed
  int32_t apptype = 0;
  int32_t appscope = 0;  // as the server gives it; neither stored nor read
  std::string appname;
  std::string appicon;
  std::string appvers;
  std::string uptime;
  std::string serverurl;
  int32_t permission = 0;
  std::optional<std::vector<std::string>> cacheurl;
  int32_t isnew = 0;
  int32_t appShowFlag = 0;
  int32_t showflag = 0;
  int32_t downloadFlag = 0;
  std::string appdesc;
  std::optional<std::vector<std::string>> apppics;
};

class APPPushNotification {
 public:
  int32_t msgId = 0;
  int32_t read_flag = 0;  // 0 unread, 1 read
  std::string appid;
  int32_t notinum = 0;
  int32_t pri = 0;
  std::string title;
  std::string summary;
  std::string pushurl;
  int32_t notitime = 0;
  std::string src;
  std::string notiTimeDisplay;
  // In a list of notices: whether the time shows above this one.
  bool needDisplayTime = false;
};

class APPStateRecord {
 public:
  int32_t recordid = 0;
  std::string appid;
  int32_t optype = 0;
  std::string optime;
};

// One entry of the server's special list.
struct SpecialListModel {
  int32_t userId = 0;
  int32_t userType = 0;    // 0 employee, 1 department
  int32_t updateType = 0;  // 1 added, 2 changed, 3 removed
  int32_t hideType = 0;
};

// One entry of the server's white list.
struct WhiteListModel {
  int32_t userId = 0;       // the special entry
  int32_t userType = 0;
  int32_t whiteUserId = 0;  // the user allowed to see it
  int32_t updateType = 0;   // 1 added, 3 removed
};

// A special entry as the permission store handles it. Its hide type is a
// permission byte; a hidden byte always reads as 1.
class BlackListModel {
 public:
  int32_t userId = 0;
  int32_t userType = 0;
  int32_t isBlack = 0;  // 1: the signed-in user is not on the entry's white list

  int32_t hideType() const { return permission && permission->isHidden() ? 1 : hide_type_; }
  void setHideType(int32_t type) {
    permission = std::make_shared<PermissionModel>();
    permission->setPermission(type);
    hide_type_ = type;
  }
  bool isHidden() const { return permission && permission->isHidden(); }

  std::shared_ptr<PermissionModel> permission = std::make_shared<PermissionModel>();

 private:
  int32_t hide_type_ = 0;
};
