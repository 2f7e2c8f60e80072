/*
 * Sends the portal's meeting, calendar, contact, article and portrait calls over the shared HTTP
 * queue and reports each outcome to one delegate, tagged with a type text. Most operations go
 * through send(), which builds an address carrying the login, adds the stored session id as a
 * header and watches the answer's headers for a new one. Article, news and portrait calls go
 * through startPlain() and need no session in the answer. The member queue holds the requests
 * still under way, so that a reset or the destructor can detach them from this object. Account
 * data and server addresses come from the installed MeetingRoomContext.
 */
#include "NetWorks/meeting/qz_network.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "NetWorks/file_names.h"
#include "NetWorks/http/http_queue.h"
#include "Utils/crypto_helpers.h"
#include "Utils/log_manage.h"
#include "Utils/oa_tool.h"
#include "Utils/string_helpers.h"
#include "platform/clock.h"
#include "platform/json_text.h"
#include "platform/keychain.h"

namespace {

constexpr double kMeetingTimeoutSeconds = 10;
// 365 days of 86400 seconds; getWorkCalendars() reaches this far both back and ahead.
constexpr double kWorkCalendarSpanSeconds = 31536000;

// The slot is built on first use and is not left null, because install() puts a default context in
// place of a null one. That lets current() dereference it without a check.
std::shared_ptr<networks::MeetingRoomContext>& contextSlot() {
  static std::shared_ptr<networks::MeetingRoomContext> slot = std::make_shared<networks::MeetingRoomContext>();
  return slot;
}

bool& meetingContextInstalled() {
  static bool installed = false;
  return installed;
}

// Every value is escaped but the unreserved characters: a "%" the user
// typed ("50%满意", "%41") arrives as typed, not read as an escape.
std::string enc(const std::string& s) { return utils::percentEncodeUnreserved(s); }

// Rounds to the nearest whole millisecond: 1700000000.25 gives "1700000000250". startTimeText()
// cuts instead of rounding, so the two can differ by one for the same time.
std::string millisText(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", seconds * 1000.0);
  return buf;
}

double nowSeconds() { return static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0; }

}  // namespace

namespace networks {

// No password gives nullopt, which getBaseRequestStrWithNameAndType() turns into an empty passwd
// value.
std::optional<std::string> MeetingRoomContext::encryptedPassword() {
  const std::optional<std::string> clear = password();
  if (!clear) return std::nullopt;
  return RSAEncrypter::rsaEncryptString(*clear);
}

// The reference points into the slot, so fetch it anew for each use and do not hold it across an
// install().
MeetingRoomContext& MeetingRoomContext::current() { return *contextSlot(); }
void MeetingRoomContext::install(std::shared_ptr<MeetingRoomContext> context) {
  // The flag must be set before the next line, since moving from context leaves it null and the
  // test would then read false.
  meetingContextInstalled() = context != nullptr;
  contextSlot() = context ? std::move(context) : std::make_shared<MeetingRoomContext>();
}
bool MeetingRoomContext::isInstalled() { return meetingContextInstalled(); }

// Empties each passwd value but keeps its key, so a log still shows that the parameter was there:
// "?loginName=a&passwd=XY&roomId=3" becomes "?loginName=a&passwd=&roomId=3". Both separators are
// searched because the parameter may come first or later in the query.
std::string redactedMeetingUrl(const std::string& url) {
  std::string out = url;
  for (const char* key : {"?passwd=", "&passwd="}) {
    size_t at = out.find(key);
    while (at != std::string::npos) {
      const size_t value = at + std::strlen(key);
      const size_t end = out.find('&', value);
      // Without a following "&" the value runs to the end of the text, and everything from there
      // on goes.
      out.erase(value, end == std::string::npos ? std::string::npos : end - value);
      // The search resumes where the value stood, which is now the next "&", so a repeated passwd
      // right behind it is found too.
      at = out.find(key, value);
    }
  }
  return out;
}

}  // namespace networks

// The callbacks of running requests hold a bare pointer to this object, so they must be cleared
// before it goes.
QZNetwork::~QZNetwork() { resetNetWorkFunc(); }

std::optional<std::string> QZNetwork::storedSessionId() {
  // The same constant is passed for both names here and in the setPassword() calls; they have to
  // stay equal for a stored session to be found again.
  return platform::Keychain::shared().password(networks::kMeetingSessionKeychainName,
                                               networks::kMeetingSessionKeychainName);
}

std::optional<std::string> QZNetwork::getBaseRequestStrWithNameAndType(const std::string& name, int type) const {
  networks::MeetingRoomContext& c = networks::MeetingRoomContext::current();
  const std::string base = c.serverBase(type);
  // An empty base means that this server type has no address; callers turn the nullopt into a
  // failure or pass it on.
  if (base.empty()) return std::nullopt;
  // The encrypted password is already URL-safe and goes in unchanged.
  return base + name + "?loginName=" + enc(c.loginName()) + "&passwd=" + c.encryptedPassword().value_or("");
}

// Gives milliseconds by cutting text: 1700000000.123456 is cut to the 14 characters
// "1700000000.123", and without the point reads "1700000000123". This relies on ten digits before
// the point; another count would shift the unit.
std::string QZNetwork::startTimeText(double seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", seconds);
  std::string text = std::string(buf).substr(0, 14);
  text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
  return text;
}

// Common path of the session-bound operations. typeText is not sent to the server; it travels in
// the callbacks and tells the delegate which operation an outcome belongs to.
void QZNetwork::send(int serverType, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& params, const std::string& typeText,
                     bool post, bool logUrl) {
  std::optional<std::string> url = getBaseRequestStrWithNameAndType(name, serverType);
  if (!url) {
    // This failure reaches the delegate during the call itself, before send() returns, unlike the
    // later outcomes that arrive on the main run loop.
    if (delegate) delegate->networkFailedWithErrorCodeAndType(networks::kUnableToCreateRequestErrorType, typeText);
    return;
  }
  auto request = std::make_shared<networks::HttpRequest>(
      "", post ? networks::HttpRequest::Method::Post : networks::HttpRequest::Method::Get);
  if (post) {
    // A POST carries its parameters as form fields, left unescaped here because
    // formUrlEncodedBody() escapes them. The login and password stay in the address for both
    // methods.
    for (const auto& [k, v] : params) request->form.push_back(networks::FormPart::text(k, v));
  } else {
    for (const auto& [k, v] : params) *url += "&" + k + "=" + enc(v);
  }
  request->url = *url;
  request->timeoutSeconds = kMeetingTimeoutSeconds;
  // Without a stored session the header is still set, with an empty value.
  request->headers = {{"sessionId", storedSessionId().value_or("")}};
  if (logUrl) LogManage::writeWebServiceToLog(networks::redactedMeetingUrl(*url));
  // Entered before the start, so that the callbacks find the request in the queue and a reset can
  // reach it.
  queue.push_back(request);
  // typeText is captured by value because the caller's string may be gone by the time the answer
  // comes.
  request->onFinished = [this, typeText](networks::HttpRequest& r) { finished(r, typeText); };
  request->onFailed = [this, typeText](networks::HttpRequest& r) { failed(r, typeText); };
  request->onHeaders = [this, typeText](networks::HttpRequest& r) { headersArrived(r, typeText); };
  networks::HttpQueue::shared().start(request);
}

// Matches by address, not by content, so two equal requests are kept apart. A request that is no
// longer listed changes nothing.
void QZNetwork::leaveQueue(const networks::HttpRequest& request) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->get() == &request) {
      // Erasing invalidates the iterator, so the loop must end here.
      queue.erase(it);
      return;
    }
  }
}

// Header names are compared in lower case, so "sessionId" and "SESSIONID" both match. If the
// header is repeated, the last value wins.
std::optional<std::string> QZNetwork::sessionHeaderOf(const networks::HttpRequest& request) {
  std::optional<std::string> session;
  for (const auto& [k, v] : request.responseHeaders) {
    std::string name = k;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "sessionid") session = v;
  }
  return session;
}

// Set by send() only, so startPlain() requests are not judged by their headers here. A usable
// session lets the body go on to finished().
void QZNetwork::headersArrived(networks::HttpRequest& request, const std::string& typeText) {
  const std::optional<std::string> session = sessionHeaderOf(request);
  // A missing header, an empty one and the literal text "null" all count as no session. "-1" is
  // kept apart, because it is reported as a password failure.
  const bool none = !session || session->empty() || *session == "null";
  if (!none && *session != "-1") {
    // Kept at once: a body that then breaks off does not lose it.
    platform::Keychain::shared().setPassword(networks::kMeetingSessionKeychainName,
                                             networks::kMeetingSessionKeychainName, *session);
    return;
  }
  // No usable session: the answer ends here, its body unread.
  std::shared_ptr<networks::HttpRequest> keep;
  for (const auto& q : queue) {
    if (q.get() == &request) keep = q;
  }
  request.clearDelegates();
  request.cancel();
  leaveQueue(request);
  if (!delegate) return;
  if (none) {
    delegate->networkFailedWithErrorCodeAndType(networks::kMeetingNoSessionErrorCode, typeText);
  } else {
    delegate->networkFailedInPasswordWithType(typeText);
  }
}

// Tells the delegate exactly one outcome, if there is one. On each path the request leaves the
// queue before the delegate is called, so a delegate that calls resetNetWorkFunc() does not clear
// the callback now running.
void QZNetwork::finished(networks::HttpRequest& request, const std::string& typeText) {
  std::shared_ptr<networks::HttpRequest> keep;
  // The extra owner keeps the request alive after leaveQueue() erases its queue entry, as the body
  // and status are read through the reference.
  for (const auto& q : queue) {
    if (q.get() == &request) keep = q;
  }
  // These three answer without a session header.
  const bool sessionless = typeText == "QZNews" || typeText == "getUserIcon" || typeText == "submitArticle";
  const std::optional<std::string> session = sessionHeaderOf(request);
  // Only portraits are checked for a 2xx status; the other types go on whatever the status, judged
  // by session and body.
  if (typeText == "getUserIcon" && (request.responseStatusCode < 200 || request.responseStatusCode >= 300)) {
    // An error page is no portrait: nothing was written, and the screen
    // hears of a failure with the answer's status.
    leaveQueue(request);
    if (delegate) delegate->networkFailedWithErrorCodeAndType(request.responseStatusCode, typeText);
    return;
  }
  if (sessionless) {
    LogManage::writeWebServiceToLog(request.responseBody);
    nlohmann::json parsed = platform::parseJsonText(request.responseBody);
    std::optional<nlohmann::json> object;
    // A bare JSON value such as 12 leaves object empty, and the delegate still hears a finish, so
    // it must check for an object before reading one.
    if (parsed.is_object() || parsed.is_array()) object = std::move(parsed);
    leaveQueue(request);
    if (delegate) delegate->networkFinishedWithObjectAndType(object, typeText);
    return;
  }
  // The same tests as in headersArrived(), repeated on the headers as they stand at the end of the
  // request.
  if (!session || session->empty() || *session == "null") {
    leaveQueue(request);
    if (delegate) delegate->networkFailedWithErrorCodeAndType(networks::kMeetingNoSessionErrorCode, typeText);
    return;
  }
  if (*session == "-1") {
    leaveQueue(request);
    if (delegate) delegate->networkFailedInPasswordWithType(typeText);
    return;
  }
  // Stored before the delegate is called, so a follow-up request started from there already sends
  // the new session id.
  platform::Keychain::shared().setPassword(networks::kMeetingSessionKeychainName,
                                           networks::kMeetingSessionKeychainName, *session);
  LogManage::writeWebServiceToLog(request.responseBody);
  nlohmann::json parsed = platform::parseJsonText(request.responseBody);
  std::optional<nlohmann::json> object;
  if (parsed.is_object() || parsed.is_array()) object = std::move(parsed);
  leaveQueue(request);
  if (delegate) delegate->networkFinishedWithObjectAndType(object, typeText);
}

void QZNetwork::failed(networks::HttpRequest& request, const std::string& typeText) {
  std::shared_ptr<networks::HttpRequest> keep;
  for (const auto& q : queue) {
    if (q.get() == &request) keep = q;
  }
  if (!request.responseBody.empty()) LogManage::writeWebServiceToLog(request.responseBody);
  // A failure that carries no error detail is reported as a connection failure.
  const int64_t code = request.error ? request.error->code : networks::kConnectionFailureErrorType;
  leaveQueue(request);
  // A cancelled request leaves the queue without a word to the delegate.
  if (request.isCancelled()) return;
  if (delegate) delegate->networkFailedWithErrorCodeAndType(code, typeText);
}

// Sends a request whose address and headers the caller has already set. It leaves onHeaders unset,
// so its type texts must be among those that finished() exempts from the session check; any other
// would fail there unless the answer brought a session.
void QZNetwork::startPlain(std::shared_ptr<networks::HttpRequest> request, const std::string& typeText) {
  request->timeoutSeconds = kMeetingTimeoutSeconds;
  queue.push_back(request);
  request->onFinished = [this, typeText](networks::HttpRequest& r) { finished(r, typeText); };
  request->onFailed = [this, typeText](networks::HttpRequest& r) { failed(r, typeText); };
  networks::HttpQueue::shared().start(request);
}

void QZNetwork::submitArticleDescriptionContentFilesData(const std::string& title, const std::string& description,
                                                         const std::string& content,
                                                         const std::vector<std::string>& files) {
  std::optional<std::string> url = getBaseRequestStrWithNameAndType("article/submitArticle", 1);
  if (!url) {
    if (delegate) delegate->networkFailedWithErrorCodeAndType(networks::kUnableToCreateRequestErrorType, "submitArticle");
    return;
  }
  auto request = std::make_shared<networks::HttpRequest>(*url, networks::HttpRequest::Method::Post);
  request->headers = {{"sessionId", storedSessionId().value_or("")}};
  // The pairs point at the caller's strings and are used only inside this loop. Each text is
  // URL-decoded first, and one that cannot be decoded goes as it is.
  for (const auto& [key, value] : std::vector<std::pair<const char*, const std::string*>>{
           {"title", &title}, {"description", &description}, {"content", &content}}) {
    request->form.push_back(networks::FormPart::text(key, utils::URLDecodedString(*value).value_or(*value)));
  }
  for (const std::string& path : files) {
    networks::FormPart part;
    // One file part is enough to make HttpRequest::multipart() true. With no files, the three text
    // fields go as an ordinary URL-encoded form.
    part.kind = networks::FormPart::Kind::File;
    part.name = "files";
    part.filePath = path;
    // Only the last path component is announced, so "/tmp/a.png" goes out as "a.png" while
    // filePath keeps the full path for reading.
    part.fileName = std::filesystem::path(path).filename().string();
    request->form.push_back(part);
  }
  startPlain(request, "submitArticle");
}

void QZNetwork::getDataWithUrlIsAsyn(const std::string& url, bool) {
  // The address must already contain a query, since siteId is appended with "&". The bool argument
  // is ignored, and the request is queued either way.
  const std::string full = url + "&siteId=" + std::to_string(networks::MeetingRoomContext::current().siteId());
  LogManage::writeWebServiceToLog(networks::redactedMeetingUrl(full));
  startPlain(std::make_shared<networks::HttpRequest>(full), "QZNews");
}

void QZNetwork::getUserIconWithImageUrlSaveName(const std::string& imagePath, const std::string& saveName) {
  const std::string base = networks::MeetingRoomContext::current().serverBase(6);
  char time[64];
  std::snprintf(time, sizeof time, "%f", nowSeconds());
  // The current time makes each address different, so a cache keyed by address does not answer
  // with an older portrait.
  auto request = std::make_shared<networks::HttpRequest>(base + imagePath + "?time=" + time);
  const std::filesystem::path file =
      std::filesystem::path(OATool::getUserIconPathDirectory()) / networks::safeFileName(saveName + ".jpg");
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // The old portrait goes before the download starts. As only a 2xx answer is written to the
  // destination, a failed fetch leaves no portrait rather than the previous one. Filesystem errors
  // land in ec, which is not checked, so they do not stop the request.
  std::filesystem::remove(file, ec);
  request->downloadDestination = file.string();
  // maxResponseBytes stays 0, so this kind selects the size bound in responseBound().
  request->kind = util::FetchKind::kAvatar;
  startPlain(request, "getUserIcon");
}

void QZNetwork::resetNetWorkFunc() {
  for (const auto& r : queue) {
    // Callbacks are cleared before the cancel because a cancelled request still ends with a
    // failure call, which would otherwise reach this object. The delegate hears nothing of
    // requests dropped here, and new ones can be sent afterwards.
    r->clearDelegates();
    r->cancel();
  }
  queue.clear();
}

// ---- operations

void QZNetwork::searchMeetingRoomByShark() { send(3, "getBookableRoomOfCurrentDay", {}, "SearchByShark", false, true); }

void QZNetwork::getMeetingRoomDetailInfoByDate(const std::string& roomId, double dateSeconds) {
  send(3, "roomDetailByRoomId", {{"roomId", roomId}, {"startTime", startTimeText(dateSeconds)}},
       "SearchMeetingRoomDetails", false, true);
}

void QZNetwork::getMeetingRoomDetailInfoBySweepByDate(const std::string& roomCode, double dateSeconds) {
  // Shares its type text with the lookup by room id, so the delegate handles both answers alike
  // and cannot tell which was asked.
  send(3, "roomDetailByRoomCode", {{"roomCode", roomCode}, {"startTime", startTimeText(dateSeconds)}},
       "SearchMeetingRoomDetails", false, true);
}

void QZNetwork::searchMeetingRoomByBuildingIdFloorIdStartTimeMinSeatingCountMaxSeatingCount(
    const std::string& buildingId, const std::string& floorId, double dateSeconds, const std::string& minSeat,
    const std::string& maxSeat) {
  // Server type 3 serves the room and booking operations, 2 the calendar, reminders and tasks, 4
  // the contacts, 1 the articles and 6 the portraits.
  send(3, "searchRoomsInfo",
       {{"buildingId", buildingId}, {"floorId", floorId}, {"startTime", startTimeText(dateSeconds)},
        {"minSeat", minSeat}, {"maxSeat", maxSeat}},
       "ExactSearch");
}

void QZNetwork::getExcatSearchCase() { send(3, "getBuildingsBasicData", {}, "BookingBaseParams"); }
void QZNetwork::fetchMyBookingInfo() { send(3, "myBooking", {}, "MyBooking"); }
void QZNetwork::checkInByRoomId(const std::string& roomCode) { send(3, "checkIn", {{"roomCode", roomCode}}, "CheckIn"); }
void QZNetwork::checkOutByRoomId(const std::string& bookingId) {
  send(3, "checkOut", {{"bookingId", bookingId}}, "CheckOut");
}
void QZNetwork::cancleMyBooking(const std::string& bookingId) {
  send(3, "cancleBooking", {{"bookingId", bookingId}}, "CancleBooking");
}

void QZNetwork::complaintMeetingMeetingRoomSubject(const std::string& bookingId, const std::string& roomId,
                                                   const std::string& text) {
  send(3, "complaint", {{"roomId", roomId}, {"bookingId", bookingId}, {"comments", text}}, "complaint");
}

void QZNetwork::bookMeetingRoomFromTimeToTimeWithTitle(const std::string& roomId, double fromSeconds,
                                                       double toSeconds, const std::string& subject) {
  // Both times are rounded milliseconds from millisText(), while the room searches send
  // startTimeText(). The order of the two times is not checked here.
  send(3, "bookingRoom",
       {{"roomId", roomId}, {"startTime", millisText(fromSeconds)}, {"endTime", millisText(toSeconds)},
        {"subject", subject}},
       "BookingMeetingRoom");
}

void QZNetwork::searchEmployeeDetailInfo(const std::string& employeeId) {
  send(4, "getContactDetails", {{"employeeID", employeeId}}, "SearchEDetailInfo");
}
void QZNetwork::searchOrganizationInfo(const std::string& orgCode) {
  send(4, "getOrgStructure", {{"orgCode", orgCode}}, "SearchOrgInfo");
}
void QZNetwork::searchAddressBookByKeyPageNumPageSize(const std::string& key, int32_t pageNum, int32_t pageSize) {
  send(4, "searchContact",
       {{"keyword", key}, {"pageNum", std::to_string(pageNum)}, {"pageSize", std::to_string(pageSize)}},
       "SearchABookByKey");
}

void QZNetwork::getWorkCalendars() {
  // Read once, so that both ends of the span are measured from the same moment.
  const double now = nowSeconds();
  send(2, "getWorkCalendars",
       {{"startTime", millisText(now - kWorkCalendarSpanSeconds)}, {"endTime", millisText(now + kWorkCalendarSpanSeconds)}},
       "GetWorkCalendars");
}

void QZNetwork::addRemindersRemindTime(const std::string& theme, int64_t time) {
  // The time goes out as the caller gives it, with no conversion from seconds as in the calls that
  // take a double. This call and delReminders() are the two that send() posts as a form.
  send(2, "addReminders", {{"remindTheme", theme}, {"remindTime", std::to_string(time)}}, "addReminders", true);
}

void QZNetwork::delReminders(const std::string& remindId) {
  send(2, "delReminders", {{"remindId", remindId}}, "delReminders", true);
}

// Only builds the address and sends nothing. The session id therefore goes in the query instead of
// a header, and is empty when none is stored. The result carries login, password and session, so
// pass it through no log as it stands: redactedMeetingUrl() blanks only the password.
std::optional<std::string> QZNetwork::getTaskInfoTaskTypeExtensionId(const std::string& taskId,
                                                                     const std::string& taskType,
                                                                     const std::string& extensionId) const {
  std::optional<std::string> base = getBaseRequestStrWithNameAndType("getTaskInfo", 2);
  if (!base) return std::nullopt;
  return *base + "&taskId=" + taskId + "&taskType=" + taskType + "&extensionId=" + extensionId +
         "&sessionId=" + storedSessionId().value_or("");
}
