// The portal action catalogue as one table: for each action class its tag
// (and so its path segment), method, cookie type, keyword and setters.
//
// A setter lists one key per argument, in order: a key puts the argument
// under that name; "" drops the argument; "#" keeps it as the value the
// keyword depends on. A setter with a fixed selector stores it first.

#include <map>

#include "NetWorks/networks_tunables.h"
#include "NetWorks/portal_api.h"
#include "NetWorks/portal_context.h"
#include "platform/checked_numbers.h"
#include "platform/secure_random.h"

namespace networks {

// These are the values accessType() hands out, so a caller tells GET from POST by 0 and 1.
constexpr int kGet = 0, kPost = 1;

// One callable form of an action. The number of keys is also the number of arguments required, so
// a dropped argument still needs its "" place in the list; leaving it out would shift every later
// argument to the wrong name.
struct SetterSpec {
  const char* selector;
  std::vector<const char*> keys;
  // For setters whose name already decides the variant. The document setters that take a FileID
  // store 1 here, which picks "/m/getShareDocumentList.do" without a type argument from the
  // caller.
  std::optional<int64_t> fixedSelector = std::nullopt;
};

// Rows are filled by position, so the order of these fields is part of the table's format: a new
// field belongs at the end with a default. A row may stop early and take the defaults, but one
// that sets a later field must write the earlier ones too, as ServerNewsListApi writes {} before
// its cookie type.
struct ActionEntry {
  const char* className;
  // Not unique: copying and forwarding a task both have 4, and three document actions share 15.
  // Look entries up by className, not by tag.
  int32_t tag;
  int32_t accessType;
  const char* keyword;  // the keyword when no selector rule applies
  std::vector<SetterSpec> setters;
  // Tried in order, the first equal selector winning; a selector without a pair falls back to
  // keyword. For the task list, 0 and 2 have their own paths and 1 gives "m/getTaskForMy.do".
  std::vector<std::pair<int64_t, const char*>> keywordBySelector = {};
  int32_t cookieType = 0;
  // When false, setParamList leaves out appendBaseParams() and the request carries just the
  // setter's own parameters.
  bool baseParams = true;
  // The rules that are not plain data; false when the call cannot be made.
  bool (*finish)(PortalApi&) = nullptr;
};

namespace {

// The setter has already stored the id as "documentId". For selector 3 the same id has to travel
// as "downloadId", so it is copied first and the old name is emptied after; the other order would
// lose it. Selector 3 has no pair in the table, so the path is the default "/m/deleteDownload.do".
bool finishDeleteDocument(PortalApi& api) {
  if (api.selector() == 3) {
    api.setParam("downloadId", api.textParam("documentId"));
    api.setParam("documentId", std::nullopt);
  }
  return true;
}

// Adds the two login parameters the caller does not supply. "m" is a random 32-bit number in
// decimal text, from 0 to 4294967295. A false return makes setParamList fail too, before the base
// parameters are added, though the user name and password are already stored by then.
bool finishMobileLogin(PortalApi& api) {
  uint32_t m = 0;
  // Without a fresh random "m" the login is not made: a failed generator
  // would send every login with the same value.
  if (!platform::secureRandomBytes(reinterpret_cast<unsigned char*>(&m), sizeof m)) return false;
  api.setParam("appkey", PortalContext::current().imei());
  api.setParam("m", std::to_string(m));
  return true;
}

// Picks tag, keyword and time-out from the container code and the takeNumber selector, which one
// table row cannot express. "OAHOME" with takeNumber "1" gives tag 39 and "synccount.html";
// "SERVICE" with "1" gives 40 and "synccount.html"; "APPHOME" gives 37 and "list.html" either way.
// A missing container code reads as empty text and ends at 40 with "list.html".
bool finishServiceList(PortalApi& api) {
  const std::string container = api.textParam("containercode").value_or("");
  const bool takeNumber = api.selector() != 0;
  api.setTag(container == "APPHOME" ? 37 : (container == "OAHOME" && takeNumber) ? 39 : 40);
  // A keyword set here takes precedence over the table's, since serverKeyWord() looks at the
  // override first.
  api.setKeyword((container == "OAHOME" || container == "SERVICE") && takeNumber ? "synccount.html"
                                                                                  : "list.html");
  // Depends on takeNumber alone, so "APPHOME" with a nonzero takeNumber also gets the 120 seconds
  // although its keyword stays "list.html".
  if (takeNumber) api.setTimeout(kServiceCountTimeoutSeconds);
  return true;
}

// Built once, on the first call, and constant afterwards. Each PortalApi keeps a pointer to its
// row, so the table must outlive those objects and its rows must not move; the function-local
// static vector gives both.
const std::vector<ActionEntry>& catalogue() {
  static const std::vector<ActionEntry> kTable = {
      {"ServerNewsListApi", 0, kGet, "newslist.html",
       {{"setParamListWithEmployeeId:", {"employeeid"}}}, {}, 1},
      {"REZAServerDetailTaskApi", 1, kPost, "m/getTaskInfo.do",
       {{"setParamListWithTaskId:UserName:", {"taskid", "username"}}}},
      {"REZAServerTaskListApi", 1, kPost, "m/getTaskForMy.do",
       {{"setParamListWithUserID:pagenum:pagesize:taskType:whereresult:",
         {"userid", "pagenum", "pagesize", "#", "whereresult"}}},
       {{0, "m/getTodoListForTaskAll.do"}, {2, "m/taskForMyAttention.do"}}},
      {"REZAServerProjectListApi", 3, kPost, "m/getProject.do",
       {{"setParamListWithUserID:pagenum:pagesize:whereresult:",
         {"userid", "pagenum", "pagesize", "whereresult"}}}},
      {"REZAServerTaskCopyApi", 4, kPost, "m/taskCopy.do",
       {{"setParamListWithUserID:copylist:taskid:whereresult:",
         {"userid", "copylist", "taskid", "whereresult"}}}},
      {"REZAServerTaskForwardApi", 4, kPost, "m/taskForward.do",
       {{"setParamListWithUserID:convalue:dealer:taskeid:whereresult:",
         {"userid", "convalue", "dealer", "taskid", "whereresult"}}}},
      {"REZAServerAddNewTaskApi", 5, kPost, "m/taskInsert.do",
       {{"setParamListWithUserID:taskinfo:whereresult:", {"userid", "taskinfo", "whereresult"}}}},
      {"REZAServerTaskApproveApi", 7, kPost, "m/taskApprove.do",
       {{"setParamListWithUserID:taskID:opinion:remindCode:operateType:whereresult:",
         {"userid", "taskid", "opinion", "remindcode", "operatetype", "whereresult"}}}},
      {"REZAServerChanelTaskApi", 8, kPost, "m/chanelTask.do",
       {{"setParamListWithUserID:bussinessid:closecontext:whereresult:",
         {"userid", "bussinessid", "closecontext", "whereresult"}}}},
      {"REZAServerTaskPigeonholeApi", 9, kPost, "m/taskPigeonhole.do",
       {{"setParamListWithUserID:bussinessid:username:whereresult:",
         {"userid", "bussinessid", "username", "whereresult"}}}},
      {"REZAServerFeedbackApi", 10, kPost, "m/taskForOnTime.do",
       {{"setParamListWithUserID:itemid:isrtx:isinfo:taskcontent:whereresult:isComplete:",
         {"userid", "itemid", "isrtx", "isinfo", "ontimecontent", "", "#"}},
        {"setParamListWithUserID:itemid:taskcontent:filename:fileurl:whereresult:isComplete:",
         {"userid", "itemid", "taskcontent", "filename", "fileurl", "whereresult", "#"}},
        {"setParamListWithUserID:itemid:taskcontent:DocumentDic:fileurl:whereresult:isComplete:",
         {"userid", "itemid", "taskcontent", "filename", "fileurl", "whereresult", "#"}}},
       {{1, "m/taskForFillOver.do"}, {0, "m/taskForOnTime.do"}}},
      {"ServerFeedBackApi", 10, kPost, "addfeedback.html",
       {{"setParamListWithUserid:email:content:", {"userid", "email", "content"}}}},
      {"REZAServerGetSubOrgsApi", 11, kPost, "m/getSubOrgs.do",
       {{"setParamListWithOrgCode:", {"orgCode"}}}},
      {"REZAServerGetContactsByOrgCodeApi", 12, kPost, "m/getContactsByOrgCode.do",
       {{"setParamListWithOrgCode:", {"orgCode"}}}},
      {"REZAServerGetProjectApi", 13, kPost, "m/projectcount.do",
       {{"setParamListWithUserId:ProjectType:PageNum:PageSize:ProjectName:",
         {"userid", "type", "pagenum", "pagesize", "projectname"}},
        {"setParamListWithUserId:ProjectType:PageNum:PageSize:",
         {"userid", "type", "pagenum", "pagesize"}}}},
      {"REZAServerGetDocumentApi", 14, kPost, "",
       {{"setParamListWithCustomID:PageNum:PageSize:Type:", {"userInfo", "page", "rows", "#"}},
        {"setParamListWithFileID:UserID:PageNum:PageSize:", {"fileId", "userInfo", "page", "rows"}, 1},
        {"setParamListWithFileID:UserID:KeyWord:PageNum:PageSize:",
         {"fileId", "userInfo", "keyWord", "page", "rows"}, 1},
        {"setParamListWithCustomID:KeyWord:PageNum:PageSize:Type:",
         {"userInfo", "keyWord", "page", "rows", "#"}}},
       {{1, "/m/getShareDocumentList.do"},
        {2, "/m/getShareDocumentListByUser.do"},
        {3, "/m/getShareDownloadList.do"}}},
      {"REZAServerGetFileListApi", 14, kPost, "m/getShareFileList.do",
       {{"setParamListWithUserId:PageNum:PageSize:", {"userInfo", "page", "rows"}},
        {"setParamListWithUserId:Keyword:PageNum:PageSize:", {"userInfo", "keyWord", "page", "rows"}},
        {"setParamListWithUserId:UnitCode:Keyword:PageNum:PageSize:",
         {"userInfo", "unitCode", "keyWord", "page", "rows"}}}},
      {"REZAServerUploadDocumentApi", 14, kPost, "m/addShareDocument.do",
       {{"setParamListWithUserId:UserChineseName:FileDocumentID:Title:Content:PossessorType:DocumentDic:",
         {"userInfo", "sharername", "fileId", "title", "content", "possessorType", "document"}}}},
      {"REZAServeAddShareDownloadApi", 15, kPost, "/m/addShare.do",
       {{"setParamListWithWithUserId:FileID:DocumentID:Type:", {"userInfo", "fileId", "documentId", "#"}},
        {"setParamListWithWithUserId:DocumentID:Type:", {"userInfo", "documentId", "#"}}},
       {{1, "/m/addShareDownload.do"}}},
      {"REZAServeDeleteDocumentApi", 15, kPost, "/m/deleteDownload.do",
       {{"setParamListWithWithUserId:DocumentID:Type:", {"userInfo", "documentId", "#"}}},
       {{1, "/m/deleteShareDocument.do"}, {2, "/m/deleteShareDocumentByUser.do"}}, 0, true,
       finishDeleteDocument},
      {"REZAServerGetDetailDocumentApi", 15, kPost, "/m/getShareDocument.do",
       {{"setParamListWithWithUserId:DocumentID:", {"userInfo", "fileId"}}}},
      {"REZAServerInsertProjectApi", 16, kPost, "m/insterProject.do",
       {{"setParamListWithUserId:Project:", {"userid", "project"}}}},
      {"REZAServerProjectDetailsApi", 17, kPost, "m/projectDetails.do",
       {{"setParamListWithProjectId:UserId:", {"projectid", "userid"}}}},
      {"REZAServerGetTaskFromProjectApi", 18, kPost, "",
       {{"setParamListWithUserId:ProjectId:RequestProjectType:PageNum:PageSize:",
         {"userid", "projectid", "#", "pagenum", "pagesize"}},
        {"setParamListWithUserId:ProjectId:Sort:PageNum:PageSize:",
         {"userid", "projectid", "sort", "pagenum", "pagesize"}, 1}},
       {{1, "m/taskForAll.do"}, {2, "m/taskForCurrentWeek.do"}, {3, "m/taskForOverdue.do"},
        {4, "m/taskForOver.do"}}},
      {"REZAServerSearchContactApi", 19, kPost, "m/getUser.do",
       {{"setParamListWithOrgCode:UserName:PageIndex:PageSize:",
         {"orgid", "username", "pageindex", "pagesize"}}}},
      {"REZAServerGetUserApi", 20, kPost, "m/getUser.do",
       {{"setParamListWithOrgCode:UserName:PageIndex:PageSize:",
         {"orgid", "username", "pageindex", "pagesize"}}}},
      {"ServerDeviceRegisterApi", 21, kPost, "reg.html", {{"setParamList", {}}}},
      {"REZAServerGetRuleApi", 22, kPost, "m/getRule.do", {{"setParamListWithUserId:", {"userid"}}}},
      {"REZAServerMobileLoginApi", 22, kPost, "ssoLogin.html",
       {{"setParamListWithUserName:Password:", {"username", "password"}}}, {}, 0, true,
       finishMobileLogin},
      {"ServerFunListApi", 24, kGet, "funlist.html",
       {{"setParamListWithEmployeeId:containercode:", {"employeeid", "containercode"}}}},
      {"ServerCheckupateApi", 25, kPost, "checkupate.html", {{"setParamListWithUserid:", {"userid"}}}},
      {"ServerAdvertiseListApi", 26, kGet, "getsyncadvert.html",
       {{"setAdvertiseListWithType:resolution:", {"", "resolution"}}}, {}, 2},
      {"ServerMessegeSettingApi", 27, kPost, "setswitch.html",
       {{"setParamListIsReceivePushMessege:", {"ifsend"}}}},
      {"ServerReadNewsApi", 29, kGet, "readnews", {{"setParamListWithHistory:", {"history"}}}},
      {"ServerNewsPaperApi", 30, kGet, "newslist", {{"setParam", {}}}},
      {"ServerGetUrlFromUrlIdApi", 31, kPost, "weburl.html", {{"setParamWithUrlId:", {"urlid"}}}},
      {"ServerHomeImageApi", 32, kGet, "background.html", {{"setParamWithType:", {"type"}}}},
      {"ServerOaApproveListApi", 33, kGet, "oaapprovelist.html",
       {{"setParamListWithEmployeeId:andDatetime:type:start:num:",
         {"employeeid", "datetime", "type", "start", "num"}}}},
      {"ServerOaNoticeApi", 34, kGet, "oanotice.html",
       {{"setParamListWithEmployeeid:type:start:num:", {"employeeid", "type", "start", "num"}}}},
      {"ServerReportListApi", 35, kPost, "reportList.html",
       {{"setParamListWithUserid:start:num:", {"userid", "", ""}}}},
      {"ServerReadItApi", 36, kPost, "haveRead.html",
       {{"setParamListWithModuleId:reportid:userId:", {"", "reportid", "userid"}}}},
      {"ServerServiceListApi", 40, kGet, "list.html",
       {{"setParamListWithEmployeeid:", {"employeeid"}},
        {"setParamListWithEmployeeId:containerCode:", {"employeeid", "containercode"}},
        {"setParamListWithEmployeeId:containerCode:takeNumber:", {"employeeid", "containercode", "#"}}},
       {}, 0, true, finishServiceList},
      {"ServerServiceMenuApi", 41, kGet, "menu.html",
       {{"setParamListWithEmployeeid:serviceResId:", {"employeeid", "serviceresid"}}}},
      {"ServerServiceContentListApi", 42, kGet, "list.html",
       {{"setParamListWithEmployeeid:serviceResId:start:num:",
         {"employeeid", "serviceresid", "start", "num"}}}},
      {"ServerSendMessageApi", 43, kGet, "message.html",
       {{"setParamListWithEmployeeid:serviceResId:content:", {"employeeid", "serviceresid", "msgcode"}}}},
      {"ServerServiceIntroduceApi", 44, kGet, "", {{"setParamListWithEmployeeid:", {"employeeid"}}}},
      {"ServerReadServiceMsgApi", 45, kGet, "isread.html",
       {{"setParamListWithEmployeeid:msgcode:", {"employeeid", "msgcode"}}}},
      {"ServerServiceFeedbackApi", 46, kPost, "add.html",
       {{"setParamListWithUserid:email:content:clienttype:clientsystem:clientversion:",
         {"employeeid", "email", "content", "clienttype", "clientsystem", "clientversion"}}}},
      {"ServerMyFeedbackApi", 47, kGet, "load.html", {{"setParamListWithUserid:", {"employeeid"}}}},
      {"ServerOfficeMeUserInfoApi", 48, kGet, "userinfo.html",
       {{"setParamListWithUserid:", {"userid"}}}, {}, 0, false},
      {"ServerUserUpdateProfileApi", 49, kPost, "updateprofile.html",
       {{"setParamListWithUserid:nick:mail:phone:telphone:fax:address:",
         {"userid", "nick", "Mail", "mobile", "telphone", "fax", "address"}}}},
      {"ServerUploadportraitApi", 50, kPost, "uploadportrait.html",
       {{"setParamListWithImagebytes:userid:", {"imagebytes", "userid"}}}},
      {"ServerLogoutApi", 51, kPost, "logoff.html", {{"setParamListWithUserid:", {"employeeid"}}}},
      {"ServerTotalWorkDaysApi", 52, kGet, "workingdays.html",
       {{"setParamListWithWorkUserid:", {"userid"}}}, {}, 0, false},
      {"ServerLogRecoderApi", 53, kPost, "addLog.html",
       {{"setParamListWithUserid:pageview:url:time:model:service:appCode:",
         {"userid", "pageview", "actionurl", "opertime", "model", "service", "appcode"}}}},
  };
  return kTable;
}

// Exact, case-sensitive match by a walk through the table. The pointer refers to the table's own
// row, so callers may keep it but must not free it; an unknown name gives nullptr.
const ActionEntry* findEntry(const std::string& className) {
  for (const ActionEntry& entry : catalogue()) {
    if (className == entry.className) return &entry;
  }
  return nullptr;
}

}  // namespace

// Used to turn a "#" argument into a selector. Only text is parsed: an absent value, or one of
// another kind, gives 0, and so does text the parser cannot read. With the task list, "2"
// therefore selects "m/taskForMyAttention.do", while an absent type selects
// "m/getTodoListForTaskAll.do".
int64_t Arg::asInteger() const {
  if (!value_) return 0;
  if (const auto* s = std::get_if<std::string>(&*value_)) return platform::leadingInteger<long long>(*s, 0LL);
  return 0;
}

}  // namespace networks

using networks::ActionEntry;

// The entry must not be null, as its tag is read at once; make() checks this first. The tag is
// copied because a finish rule may replace it for this object, while the shared row stays as it
// is.
PortalApi::PortalApi(const ActionEntry* entry) : entry_(entry), tag_(entry->tag) {}

// The way to get an action from its class name. An unknown name gives nullptr, which the caller
// has to check. The delegate is held weakly, so passing it here does not keep it alive.
std::shared_ptr<PortalApi> PortalApi::make(const std::string& className,
                                           std::weak_ptr<ServerApiDelegate> delegate) {
  const ActionEntry* entry = networks::findEntry(className);
  if (!entry) return nullptr;
  return ServerApi::initWithDelegate<PortalApi>(std::move(delegate), entry);
}

std::vector<std::string> PortalApi::classNames() {
  std::vector<std::string> out;
  for (const ActionEntry& entry : networks::catalogue()) out.emplace_back(entry.className);
  return out;
}

// Gives the exact texts setParamList accepts for this class, in table order. An unknown class
// gives an empty list instead of an error.
std::vector<std::string> PortalApi::setterNames(const std::string& className) {
  std::vector<std::string> out;
  if (const ActionEntry* entry = networks::findEntry(className)) {
    for (const auto& setter : entry->setters) out.emplace_back(setter.selector);
  }
  return out;
}

std::string PortalApi::className() const { return entry_->className; }

int32_t PortalApi::accessType() const { return entry_->accessType; }
int32_t PortalApi::cookieType() const { return entry_->cookieType; }

// A time-out set on this object, as finishServiceList does, wins; otherwise the base class
// decides.
double PortalApi::timeout() const { return timeout_.value_or(ServerQZApi::timeout()); }

// Three sources in falling priority: a keyword set on the object, the pair matching the selector,
// then the row's default. The result depends on what setParamList stored, so ask after the setter
// has run. For REZAServerGetDocumentApi, selector 2 gives "/m/getShareDocumentListByUser.do",
// while an unlisted 7 gives that row's default keyword.
std::string PortalApi::serverKeyWord() const {
  if (keyword_) return *keyword_;
  for (const auto& [value, keyword] : entry_->keywordBySelector) {
    if (value == selector_) return keyword;
  }
  return entry_->keyword;
}

// Runs one setter in a fixed order: find it, check the argument count, store selector and
// parameters, apply the row's finish rule, add the base parameters. A false result means the
// request must not be sent, because it may be only partly filled in.
bool PortalApi::setParamList(const std::string& setter, const std::vector<networks::Arg>& args) {
  const networks::SetterSpec* found = nullptr;
  for (const auto& s : entry_->setters) {
    if (setter == s.selector) found = &s;
  }
  // Checked before anything is stored, so an unknown setter or a wrong count leaves the object
  // unchanged. The seven-part feedback setter needs seven arguments even though its sixth is
  // dropped.
  if (!found || found->keys.size() != args.size()) return false;
  // Comes before the loop, so a "#" argument in the same setter would override the fixed value.
  if (found->fixedSelector) selector_ = *found->fixedSelector;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string key = found->keys[i];
    // The value goes into the selector and not into the parameters. For REZAServerFeedbackApi, a
    // last argument of "1" changes the path to "m/taskForFillOver.do", and "isComplete" itself is
    // not added as a parameter.
    if (key == "#") {
      selector_ = args[i].asInteger();
    } else if (!key.empty()) {
      setParam(key, args[i].value());
    }
  }
  // Has to follow the loop: the finish rules read what it stored, such as "documentId",
  // "containercode" and the selector. On failure the base parameters are not added.
  if (entry_->finish && !entry_->finish(*this)) return false;
  if (entry_->baseParams) appendBaseParams();
  return true;
}
