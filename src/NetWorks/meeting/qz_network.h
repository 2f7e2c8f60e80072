// The client of the meeting-room server family (meeting rooms, address
// book, tasks, articles, portraits), apart from the portal's descriptors.
// Each operation is one request to a base address by server type, the
// operation's name, the login pair (login name, RSA-encrypted password) and
// its own parameters, with the stored "sessionId" header; the parsed answer
// goes to the delegate with a type text naming the operation.
//
// The session id lives in the keychain. Logged URLs never carry the
// password: every line has "passwd" cut out before it is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/http/http_request.h"

// All three are checked before they are called.
class QZNetworkDelegate {
 public:
  virtual ~QZNetworkDelegate() = default;
  virtual void networkFinishedWithObjectAndType(const std::optional<nlohmann::json>& /*object*/,
                                                const std::string& /*type*/) {}
  virtual void networkFailedWithErrorCodeAndType(int64_t /*code*/, const std::string& /*type*/) {}
  virtual void networkFailedInPasswordWithType(const std::string& /*type*/) {}
};

namespace networks {

constexpr int64_t kMeetingNoSessionErrorCode = -1000;
constexpr const char* kMeetingSessionKeychainName = "sessionId";

// Where the family lives and who logs in; the shell installs the real one
// (deployment addresses, the signed-in account).
class MeetingRoomContext {
 public:
  virtual ~MeetingRoomContext() = default;
  // 1 login/article, 2 task, 3 meeting room, 4 address book, 5 content,
  // 6 portrait; "" for any other.
  virtual std::string serverBase(int /*type*/) { return {}; }
  virtual std::string loginName() { return {}; }
  // The password encrypted for the peer (URL-safe), or nothing.
  virtual std::optional<std::string> encryptedPassword();
  virtual std::optional<std::string> password() { return std::nullopt; }
  virtual int siteId() { return 0; }

  static MeetingRoomContext& current();
  // Nothing (nullptr) puts back the empty context.
  static void install(std::shared_ptr<MeetingRoomContext> context);
  // Whether a context was installed (and not taken back with nullptr).
  static bool isInstalled();
};

// The URL with the value of "passwd" removed, for the logs.
std::string redactedMeetingUrl(const std::string& url);

}  // namespace networks

class QZNetwork {
 public:
  QZNetwork() = default;
  ~QZNetwork();
  QZNetwork(const QZNetwork&) = delete;
  QZNetwork& operator=(const QZNetwork&) = delete;

  std::optional<std::string> getBaseRequestStrWithNameAndType(const std::string& name, int type) const;

  void searchMeetingRoomByShark();
  void getMeetingRoomDetailInfoByDate(const std::string& roomId, double dateSeconds);
  void getMeetingRoomDetailInfoBySweepByDate(const std::string& roomCode, double dateSeconds);
  void searchMeetingRoomByBuildingIdFloorIdStartTimeMinSeatingCountMaxSeatingCount(
      const std::string& buildingId, const std::string& floorId, double dateSeconds, const std::string& minSeat,
      const std::string& maxSeat);
  void getExcatSearchCase();
  void fetchMyBookingInfo();
  void checkInByRoomId(const std::string& roomCode);
  void checkOutByRoomId(const std::string& bookingId);
  // The id as the decimal text the booking list gave it.
  void cancleMyBooking(const std::string& bookingId);
  void complaintMeetingMeetingRoomSubject(const std::string& bookingId, const std::string& roomId,
                                          const std::string& text);
  void bookMeetingRoomFromTimeToTimeWithTitle(const std::string& roomId, double fromSeconds, double toSeconds,
                                              const std::string& subject);
  void searchEmployeeDetailInfo(const std::string& employeeId);
  void searchOrganizationInfo(const std::string& orgCode);
  void searchAddressBookByKeyPageNumPageSize(const std::string& key, int32_t pageNum, int32_t pageSize);
  void getWorkCalendars();
  void addRemindersRemindTime(const std::string& theme, int64_t time);
  void delReminders(const std::string& remindId);
  std::optional<std::string> getTaskInfoTaskTypeExtensionId(const std::string& taskId, const std::string& taskType,
                                                            const std::string& extensionId) const;

  // The article server's multipart submission: the texts URL-decoded, one
  // file part "files" per path.
  void submitArticleDescriptionContentFilesData(const std::string& title, const std::string& description,
                                                const std::string& content, const std::vector<std::string>& files);
  // A plain GET of the URL plus "&siteId=N" (no login pair, no session
  // header), answered as "QZNews". Always asynchronous: the flag that asked
  // the caller's thread to wait is ignored, so no caller blocks on the
  // network.
  void getDataWithUrlIsAsyn(const std::string& url, bool isAsyn);
  // Downloads the portrait to <portrait folder>/<safe name>.jpg ("getUserIcon").
  void getUserIconWithImageUrlSaveName(const std::string& imagePath, const std::string& saveName);

  // Cancels every request not yet ended, with no callback, and empties the queue.
  void resetNetWorkFunc();

  // "startTime" of a date: the seconds with six decimals, cut to 14
  // characters, the "." removed (13 digits, truncated).
  static std::string startTimeText(double seconds);

  QZNetworkDelegate* delegate = nullptr;  // not owned
  std::vector<std::shared_ptr<networks::HttpRequest>> queue;

  static std::optional<std::string> storedSessionId();

 private:
  void send(int serverType, const std::string& name, const std::vector<std::pair<std::string, std::string>>& params,
            const std::string& typeText, bool post = false, bool logUrl = false);
  static std::optional<std::string> sessionHeaderOf(const networks::HttpRequest& request);
  // The "sessionId" answer header, read as soon as the headers are in.
  void headersArrived(networks::HttpRequest& request, const std::string& typeText);
  void finished(networks::HttpRequest& request, const std::string& typeText);
  void startPlain(std::shared_ptr<networks::HttpRequest> request, const std::string& typeText);
  void failed(networks::HttpRequest& request, const std::string& typeText);
  void leaveQueue(const networks::HttpRequest& request);
};
