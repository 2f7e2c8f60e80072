// Every action of the catalogue: method, URL per environment, parameters and
// base parameters.
#include <set>

#include "NetWorks/portal_api.h"
#include "Utils/string_helpers.h"
#include "network_test_support.h"

namespace {

using networks::Arg;
using Params = std::map<std::string, std::string>;

// One call of one setter and what must come of it: the test makes cls, passes args to setter and
// compares method, URL, parameters and timeout with the other fields. A class or a setter may fill
// several rows, since an argument can change the URL. The last two fields have defaults that few
// rows override.
struct Row {
  const char* cls;
  const char* setter;
  // Must match the setter's colons in number and order, as setParamList answers false on a wrong
  // count. std::nullopt stands for a value that is not given.
  std::vector<Arg> args;
  int method;        // 0 GET, 1 POST
  // Compared literally, so doubled slashes count: "/newslist.html" after "<base>/" gives two, and
  // "m//m/" keeps its own. A leading "<news>/" is a marker and not part of the URL: it picks the
  // news address of the environment.
  const char* path;  // after "<base>/": segment, "/", keyword
  Params own;        // the action's own parameters
  // False means that the parameters must be exactly those in own, so a base parameter that slips
  // in fails the row.
  bool base = true;  // base parameters present
  // Filled by position after base, which is why a row with 120 also has to spell out true.
  double timeout = 60;
};

const networks::FileParam kFile{"/tmp/doc.zip", "doc.zip"};

// Builds the table anew on each call, once per environment. A new setter needs at least one row,
// as the test fails for a setter left out; a new class also changes the class count checked there.
// Where an argument selects the URL, each choice has its own row: task types 0, 2 and 3 lead to
// getTodoListForTaskAll, taskForMyAttention and getTaskForMy with the same parameters, and the
// type itself is not sent.
std::vector<Row> rows() {
  // An argument that is missing from the expected parameters is a rule too. The report list drops
  // start and num, and the feedback row with isComplete false drops whereresult. The advert list
  // sends neither of its arguments: its resolution is the 1334*750 of the base parameters, not the
  // 640*960 passed in. A std::nullopt argument leaves its key out altogether, as projectname
  // shows. Keys keep their case, "Mail" next to "mobile", and the 64-bit datetime must come out
  // with all 13 digits.
  return {
      {"ServerNewsListApi", "setParamListWithEmployeeId:", {"e1"}, 0, "/newslist.html", {{"employeeid", "e1"}}},
      {"REZAServerDetailTaskApi", "setParamListWithTaskId:UserName:", {"t1", "zs"}, 1, "m/m/getTaskInfo.do",
       {{"taskid", "t1"}, {"username", "zs"}}},
      {"REZAServerTaskListApi", "setParamListWithUserID:pagenum:pagesize:taskType:whereresult:",
       {"u1", 1, 20, 0, "w"}, 1, "m/m/getTodoListForTaskAll.do",
       {{"userid", "u1"}, {"pagenum", "1"}, {"pagesize", "20"}, {"whereresult", "w"}}},
      {"REZAServerTaskListApi", "setParamListWithUserID:pagenum:pagesize:taskType:whereresult:",
       {"u1", 1, 20, 2, "w"}, 1, "m/m/taskForMyAttention.do",
       {{"userid", "u1"}, {"pagenum", "1"}, {"pagesize", "20"}, {"whereresult", "w"}}},
      {"REZAServerTaskListApi", "setParamListWithUserID:pagenum:pagesize:taskType:whereresult:",
       {"u1", 1, 20, 3, "w"}, 1, "m/m/getTaskForMy.do",
       {{"userid", "u1"}, {"pagenum", "1"}, {"pagesize", "20"}, {"whereresult", "w"}}},
      {"REZAServerProjectListApi", "setParamListWithUserID:pagenum:pagesize:whereresult:", {"u1", 2, 10, "w"}, 1,
       "m/m/getProject.do", {{"userid", "u1"}, {"pagenum", "2"}, {"pagesize", "10"}, {"whereresult", "w"}}},
      {"REZAServerTaskCopyApi", "setParamListWithUserID:copylist:taskid:whereresult:", {"u1", "a,b", "t1", "w"}, 1,
       "m/m/taskCopy.do", {{"userid", "u1"}, {"copylist", "a,b"}, {"taskid", "t1"}, {"whereresult", "w"}}},
      {"REZAServerTaskForwardApi", "setParamListWithUserID:convalue:dealer:taskeid:whereresult:",
       {"u1", "c", "d", "t1", "w"}, 1, "m/m/taskForward.do",
       {{"userid", "u1"}, {"convalue", "c"}, {"dealer", "d"}, {"taskid", "t1"}, {"whereresult", "w"}}},
      {"REZAServerAddNewTaskApi", "setParamListWithUserID:taskinfo:whereresult:", {"u1", "{}", "w"}, 1,
       "m/m/taskInsert.do", {{"userid", "u1"}, {"taskinfo", "{}"}, {"whereresult", "w"}}},
      {"REZAServerTaskApproveApi", "setParamListWithUserID:taskID:opinion:remindCode:operateType:whereresult:",
       {"u1", "t1", "ok", "r", "o", "w"}, 1, "m/m/taskApprove.do",
       {{"userid", "u1"}, {"taskid", "t1"}, {"opinion", "ok"}, {"remindcode", "r"}, {"operatetype", "o"},
        {"whereresult", "w"}}},
      {"REZAServerChanelTaskApi", "setParamListWithUserID:bussinessid:closecontext:whereresult:",
       {"u1", "b", "c", "w"}, 1, "m/m/chanelTask.do",
       {{"userid", "u1"}, {"bussinessid", "b"}, {"closecontext", "c"}, {"whereresult", "w"}}},
      {"REZAServerTaskPigeonholeApi", "setParamListWithUserID:bussinessid:username:whereresult:",
       {"u1", "b", "zs", "w"}, 1, "m/m/taskPigeonhole.do",
       {{"userid", "u1"}, {"bussinessid", "b"}, {"username", "zs"}, {"whereresult", "w"}}},
      {"REZAServerFeedbackApi", "setParamListWithUserID:itemid:isrtx:isinfo:taskcontent:whereresult:isComplete:",
       {"u1", "i", "1", "0", "text", "w", false}, 1, "h/m/taskForOnTime.do",
       {{"userid", "u1"}, {"itemid", "i"}, {"isrtx", "1"}, {"isinfo", "0"}, {"ontimecontent", "text"}}},
      {"REZAServerFeedbackApi", "setParamListWithUserID:itemid:taskcontent:filename:fileurl:whereresult:isComplete:",
       {"u1", "i", "text", "f.txt", "http://f", "w", true}, 1, "h/m/taskForFillOver.do",
       {{"userid", "u1"}, {"itemid", "i"}, {"taskcontent", "text"}, {"filename", "f.txt"}, {"fileurl", "http://f"},
        {"whereresult", "w"}}},
      {"REZAServerFeedbackApi", "setParamListWithUserID:itemid:taskcontent:DocumentDic:fileurl:whereresult:isComplete:",
       {"u1", "i", "text", kFile, "http://f", "w", true}, 1, "h/m/taskForFillOver.do",
       {{"userid", "u1"}, {"itemid", "i"}, {"taskcontent", "text"}, {"filename", "<file>"}, {"fileurl", "http://f"},
        {"whereresult", "w"}}},
      {"ServerFeedBackApi", "setParamListWithUserid:email:content:", {"u1", "a@b.c", "hi"}, 1, "h/addfeedback.html",
       {{"userid", "u1"}, {"email", "a@b.c"}, {"content", "hi"}}},
      {"REZAServerGetSubOrgsApi", "setParamListWithOrgCode:", {"o1"}, 1, "m/m/getSubOrgs.do", {{"orgCode", "o1"}}},
      {"REZAServerGetContactsByOrgCodeApi", "setParamListWithOrgCode:", {"o1"}, 1, "m/m/getContactsByOrgCode.do",
       {{"orgCode", "o1"}}},
      {"REZAServerGetProjectApi", "setParamListWithUserId:ProjectType:PageNum:PageSize:ProjectName:",
       {"u1", 1, 1, 20, "p"}, 1, "m/m/projectcount.do",
       {{"userid", "u1"}, {"type", "1"}, {"pagenum", "1"}, {"pagesize", "20"}, {"projectname", "p"}}},
      {"REZAServerGetProjectApi", "setParamListWithUserId:ProjectType:PageNum:PageSize:ProjectName:",
       {"u1", 1, 1, 20, std::nullopt}, 1, "m/m/projectcount.do",
       {{"userid", "u1"}, {"type", "1"}, {"pagenum", "1"}, {"pagesize", "20"}}},
      {"REZAServerGetProjectApi", "setParamListWithUserId:ProjectType:PageNum:PageSize:", {"u1", 2, 1, 20}, 1,
       "m/m/projectcount.do", {{"userid", "u1"}, {"type", "2"}, {"pagenum", "1"}, {"pagesize", "20"}}},
      {"REZAServerGetDocumentApi", "setParamListWithCustomID:PageNum:PageSize:Type:", {"c1", 1, 10, 2}, 1,
       "m//m/getShareDocumentListByUser.do", {{"userInfo", "c1"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetDocumentApi", "setParamListWithCustomID:PageNum:PageSize:Type:", {"c1", 1, 10, 3}, 1,
       "m//m/getShareDownloadList.do", {{"userInfo", "c1"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetDocumentApi", "setParamListWithFileID:UserID:PageNum:PageSize:", {"f1", "c1", 1, 10}, 1,
       "m//m/getShareDocumentList.do", {{"fileId", "f1"}, {"userInfo", "c1"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetDocumentApi", "setParamListWithFileID:UserID:KeyWord:PageNum:PageSize:",
       {"f1", "c1", "k", 1, 10}, 1, "m//m/getShareDocumentList.do",
       {{"fileId", "f1"}, {"userInfo", "c1"}, {"keyWord", "k"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetDocumentApi", "setParamListWithCustomID:KeyWord:PageNum:PageSize:Type:", {"c1", "k", 1, 10, 1},
       1, "m//m/getShareDocumentList.do", {{"userInfo", "c1"}, {"keyWord", "k"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetFileListApi", "setParamListWithUserId:PageNum:PageSize:", {"c1", 1, 10}, 1,
       "m/m/getShareFileList.do", {{"userInfo", "c1"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetFileListApi", "setParamListWithUserId:Keyword:PageNum:PageSize:", {"c1", "k", 1, 10}, 1,
       "m/m/getShareFileList.do", {{"userInfo", "c1"}, {"keyWord", "k"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerGetFileListApi", "setParamListWithUserId:UnitCode:Keyword:PageNum:PageSize:",
       {"c1", "u", "k", 1, 10}, 1, "m/m/getShareFileList.do",
       {{"userInfo", "c1"}, {"unitCode", "u"}, {"keyWord", "k"}, {"page", "1"}, {"rows", "10"}}},
      {"REZAServerUploadDocumentApi",
       "setParamListWithUserId:UserChineseName:FileDocumentID:Title:Content:PossessorType:DocumentDic:",
       {"c1", "张三", "f1", "t", "c", "1", kFile}, 1, "m/m/addShareDocument.do",
       {{"userInfo", "c1"}, {"sharername", "张三"}, {"fileId", "f1"}, {"title", "t"}, {"content", "c"},
        {"possessorType", "1"}, {"document", "<file>"}}},
      {"REZAServeAddShareDownloadApi", "setParamListWithWithUserId:FileID:DocumentID:Type:", {"c1", "f1", "d1", 1},
       1, "m//m/addShareDownload.do", {{"userInfo", "c1"}, {"fileId", "f1"}, {"documentId", "d1"}}},
      {"REZAServeAddShareDownloadApi", "setParamListWithWithUserId:DocumentID:Type:", {"c1", "d1", 2}, 1,
       "m//m/addShare.do", {{"userInfo", "c1"}, {"documentId", "d1"}}},
      {"REZAServeDeleteDocumentApi", "setParamListWithWithUserId:DocumentID:Type:", {"c1", "d1", 1}, 1,
       "m//m/deleteShareDocument.do", {{"userInfo", "c1"}, {"documentId", "d1"}}},
      {"REZAServeDeleteDocumentApi", "setParamListWithWithUserId:DocumentID:Type:", {"c1", "d1", 2}, 1,
       "m//m/deleteShareDocumentByUser.do", {{"userInfo", "c1"}, {"documentId", "d1"}}},
      {"REZAServeDeleteDocumentApi", "setParamListWithWithUserId:DocumentID:Type:", {"c1", "d1", 3}, 1,
       "m//m/deleteDownload.do", {{"userInfo", "c1"}, {"downloadId", "d1"}}},
      {"REZAServerGetDetailDocumentApi", "setParamListWithWithUserId:DocumentID:", {"c1", "f1"}, 1,
       "m//m/getShareDocument.do", {{"userInfo", "c1"}, {"fileId", "f1"}}},
      {"REZAServerInsertProjectApi", "setParamListWithUserId:Project:", {"u1", "{}"}, 1, "m/m/insterProject.do",
       {{"userid", "u1"}, {"project", "{}"}}},
      {"REZAServerProjectDetailsApi", "setParamListWithProjectId:UserId:", {"p1", "u1"}, 1, "m/m/projectDetails.do",
       {{"projectid", "p1"}, {"userid", "u1"}}},
      {"REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:RequestProjectType:PageNum:PageSize:",
       {"u1", "p1", 4, 1, 10}, 1, "m/m/taskForOver.do",
       {{"userid", "u1"}, {"projectid", "p1"}, {"pagenum", "1"}, {"pagesize", "10"}}},
      {"REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:RequestProjectType:PageNum:PageSize:",
       {"u1", "p1", 2, 1, 10}, 1, "m/m/taskForCurrentWeek.do",
       {{"userid", "u1"}, {"projectid", "p1"}, {"pagenum", "1"}, {"pagesize", "10"}}},
      {"REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:RequestProjectType:PageNum:PageSize:",
       {"u1", "p1", 3, 1, 10}, 1, "m/m/taskForOverdue.do",
       {{"userid", "u1"}, {"projectid", "p1"}, {"pagenum", "1"}, {"pagesize", "10"}}},
      {"REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:Sort:PageNum:PageSize:",
       {"u1", "p1", "desc", 1, 10}, 1, "m/m/taskForAll.do",
       {{"userid", "u1"}, {"projectid", "p1"}, {"sort", "desc"}, {"pagenum", "1"}, {"pagesize", "10"}}},
      {"REZAServerSearchContactApi", "setParamListWithOrgCode:UserName:PageIndex:PageSize:", {"o1", "zs", 1, 20}, 1,
       "m/m/getUser.do", {{"orgid", "o1"}, {"username", "zs"}, {"pageindex", "1"}, {"pagesize", "20"}}},
      {"REZAServerGetUserApi", "setParamListWithOrgCode:UserName:PageIndex:PageSize:", {"o1", "zs", 1, 20}, 1,
       "m/m/getUser.do", {{"orgid", "o1"}, {"username", "zs"}, {"pageindex", "1"}, {"pagesize", "20"}}},
      {"ServerDeviceRegisterApi", "setParamList", {}, 1, "m/reg.html", {}},
      {"REZAServerGetRuleApi", "setParamListWithUserId:", {"u1"}, 1, "m/m/getRule.do", {{"userid", "u1"}}},
      {"REZAServerMobileLoginApi", "setParamListWithUserName:Password:", {"zs", "pw"}, 1, "m/ssoLogin.html",
       {{"username", "zs"}, {"password", "pw"}, {"appkey", "dev-1"}, {"m", "<random>"}}},
      {"ServerFunListApi", "setParamListWithEmployeeId:containercode:", {"e1", "OAHOME"}, 0, "m/funlist.html",
       {{"employeeid", "e1"}, {"containercode", "OAHOME"}}},
      {"ServerCheckupateApi", "setParamListWithUserid:", {std::nullopt}, 1, "util/checkupate.html", {}},
      {"ServerAdvertiseListApi", "setAdvertiseListWithType:resolution:", {"1", "640*960"}, 0,
       "h/getsyncadvert.html", {}},
      {"ServerMessegeSettingApi", "setParamListIsReceivePushMessege:", {1}, 1, "m/setswitch.html", {{"ifsend", "1"}}},
      {"ServerReadNewsApi", "setParamListWithHistory:", {"h1"}, 0, "<news>/readnews", {{"history", "h1"}}},
      {"ServerNewsPaperApi", "setParam", {}, 0, "<news>/newslist", {}},
      {"ServerGetUrlFromUrlIdApi", "setParamWithUrlId:", {"42"}, 1, "web/weburl.html", {{"urlid", "42"}}},
      {"ServerHomeImageApi", "setParamWithType:", {"2"}, 0, "h/background.html", {{"type", "2"}}},
      {"ServerOaApproveListApi", "setParamListWithEmployeeId:andDatetime:type:start:num:",
       {"e1", int64_t{1767225600000}, "0", 0, 20}, 0, "oaapprove/oaapprovelist.html",
       {{"employeeid", "e1"}, {"datetime", "1767225600000"}, {"type", "0"}, {"start", "0"}, {"num", "20"}}},
      {"ServerOaNoticeApi", "setParamListWithEmployeeid:type:start:num:", {"e1", "1", 0, 20}, 0, "oa/oanotice.html",
       {{"employeeid", "e1"}, {"type", "1"}, {"start", "0"}, {"num", "20"}}},
      {"ServerReportListApi", "setParamListWithUserid:start:num:", {"u1", 0, 20}, 1, "report/reportList.html",
       {{"userid", "u1"}}},
      {"ServerReadItApi", "setParamListWithModuleId:reportid:userId:", {"m1", "r1", "u1"}, 1, "report/haveRead.html",
       {{"reportid", "r1"}, {"userid", "u1"}}},
      {"ServerServiceListApi", "setParamListWithEmployeeid:", {"e1"}, 0, "api/service/list.html",
       {{"employeeid", "e1"}}},
      {"ServerServiceListApi", "setParamListWithEmployeeId:containerCode:", {"e1", "APPHOME"}, 0,
       "api/service/list.html", {{"employeeid", "e1"}, {"containercode", "APPHOME"}}},
      {"ServerServiceListApi", "setParamListWithEmployeeId:containerCode:takeNumber:", {"e1", "APPHOME", true}, 0,
       "api/service/list.html", {{"employeeid", "e1"}, {"containercode", "APPHOME"}}, true, 120},
      {"ServerServiceListApi", "setParamListWithEmployeeId:containerCode:takeNumber:", {"e1", "OAHOME", true}, 0,
       "api/service/synccount.html", {{"employeeid", "e1"}, {"containercode", "OAHOME"}}, true, 120},
      {"ServerServiceListApi", "setParamListWithEmployeeId:containerCode:takeNumber:", {"e1", "SERVICE", true}, 0,
       "api/service/synccount.html", {{"employeeid", "e1"}, {"containercode", "SERVICE"}}, true, 120},
      {"ServerServiceMenuApi", "setParamListWithEmployeeid:serviceResId:", {"e1", "s1"}, 0, "api/service/menu.html",
       {{"employeeid", "e1"}, {"serviceresid", "s1"}}},
      {"ServerServiceContentListApi", "setParamListWithEmployeeid:serviceResId:start:num:", {"e1", "s1", 0, 10}, 0,
       "api/service/content/list.html", {{"employeeid", "e1"}, {"serviceresid", "s1"}, {"start", "0"}, {"num", "10"}}},
      {"ServerSendMessageApi", "setParamListWithEmployeeid:serviceResId:content:", {"e1", "s1", "menu-1"}, 0,
       "api/service/menu/message.html", {{"employeeid", "e1"}, {"serviceresid", "s1"}, {"msgcode", "menu-1"}}},
      {"ServerServiceIntroduceApi", "setParamListWithEmployeeid:", {"e1"}, 0, "m/", {{"employeeid", "e1"}}},
      {"ServerReadServiceMsgApi", "setParamListWithEmployeeid:msgcode:", {"e1", "c1"}, 0,
       "api/service/content/isread.html", {{"employeeid", "e1"}, {"msgcode", "c1"}}},
      {"ServerServiceFeedbackApi", "setParamListWithUserid:email:content:clienttype:clientsystem:clientversion:",
       {"e1", "a@b.c", "hi", "1", "Linux", "1.2.3"}, 1, "api/internal/feedback/add.html",
       {{"employeeid", "e1"}, {"email", "a@b.c"}, {"content", "hi"}, {"clienttype", "1"}, {"clientsystem", "Linux"},
        {"clientversion", "1.2.3"}}},
      {"ServerMyFeedbackApi", "setParamListWithUserid:", {"e1"}, 0, "api/internal/feedback/load.html",
       {{"employeeid", "e1"}}},
      {"ServerOfficeMeUserInfoApi", "setParamListWithUserid:", {"u1"}, 0, "user/userinfo.html", {{"userid", "u1"}},
       false},
      {"ServerUserUpdateProfileApi", "setParamListWithUserid:nick:mail:phone:telphone:fax:address:",
       {"u1", "n", "m@x.y", "138", "010", "fax", "addr"}, 1, "user/updateprofile.html",
       {{"userid", "u1"}, {"nick", "n"}, {"Mail", "m@x.y"}, {"mobile", "138"}, {"telphone", "010"}, {"fax", "fax"},
        {"address", "addr"}}},
      {"ServerUploadportraitApi", "setParamListWithImagebytes:userid:", {networks::Bytes{1, 2, 3}, "u1"}, 1,
       "upload/uploadportrait.html", {{"imagebytes", "<bytes>"}, {"userid", "u1"}}},
      {"ServerLogoutApi", "setParamListWithUserid:", {"e1"}, 1, "m/logoff.html", {{"employeeid", "e1"}}},
      {"ServerTotalWorkDaysApi", "setParamListWithWorkUserid:", {"u1"}, 0, "user/workingdays.html",
       {{"userid", "u1"}}, false},
      {"ServerLogRecoderApi", "setParamListWithUserid:pageview:url:time:model:service:appCode:",
       {"u1", "2", "vivuruza://X", "1767225600", "m", "s", "a"}, 1, "api/addLog.html",
       {{"userid", "u1"}, {"pageview", "2"}, {"actionurl", "vivuruza://X"}, {"opertime", "1767225600"}, {"model", "m"},
        {"service", "s"}, {"appcode", "a"}}},
  };
}

// The parameters expected on an action whose row has base set. The values must agree with what the
// fixture's context supplies. vid is there only while vid_ holds a value, which the URL test below
// uses to take it out.
Params baseParams() {
  return {{"vid", "v-1"},          {"devicetoken", "push-token"}, {"devid", "dev-1"},
          {"appversion", "1.2.3"}, {"devicetype", "0"},           {"devtype", "0"},
          {"sysversion", "6.1"},   {"systype", "Linux"},          {"phonemodel", "iPhone Simulator"},
          {"resolution", "1334*750"}, {"appname", "quendal"}};
}

// Reduces a parameter to text so that whole maps can be compared. Strings pass unchanged; a file
// or a byte array becomes a fixed mark, so those rows check that the right kind arrives under the
// right key, but not what it holds.
std::string textOf(const networks::ParamValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (std::holds_alternative<networks::FileParam>(v)) return "<file>";
  // Reached by whatever is neither string nor file, so a further kind of ParamValue would land
  // here too and pass for bytes.
  return "<bytes>";
}

// Adds nothing to NetworkTest; it gives the tests here that set-up under a suite name of their
// own.
class Catalogue : public nettest::NetworkTest {};

// Runs each row in each environment with a new api object, so no parameter can be left over from
// the row before. It then turns the check round and compares the setters met with those that
// PortalApi lists, so the table cannot lag behind the catalogue.
TEST_F(Catalogue, EveryActionPerEnvironment) {
  struct Env {
    int type;
    // https differs from base only for type 4; the other two environments expect plain http for
    // the same actions. Types 4 and 3 share one news address, while type 2 has its own.
    std::string base, https, news;
  } envs[] = {
      {4, "http://portal.tormi.example/tormi3v", "https://portal.tormi.example/tormi3v",
       "http://portal.tormi.example/newspaper/news"},
      {3, "http://pre.tormi.example/pretormi3v", "http://pre.tormi.example/pretormi3v",
       "http://portal.tormi.example/newspaper/news"},
      {2, "http://oa.intranet.example/tormi3v", "http://oa.intranet.example/tormi3v",
       "http://news.intranet.example:8090/newspaper/news"},
  };
  std::set<std::string> covered;
  for (const Env& env : envs) {
    // Set before the api objects are made, so that whatever they read from the environment, at
    // creation or later, comes from this one.
    context_->env_ = env.type;
    for (const Row& row : rows()) {
      // The checks below are shared by all rows, so a failure needs the class, setter and
      // environment number to be placed. Rows that repeat a setter share this text too; the
      // expected values in the message tell them apart.
      SCOPED_TRACE(std::string(row.cls) + " " + row.setter + " env " + std::to_string(env.type));
      auto api = PortalApi::make(row.cls);
      // ASSERT and not EXPECT, because api is used right after. A class name that make does not
      // know therefore ends the whole test, and the rows after it go unchecked.
      ASSERT_TRUE(api);
      ASSERT_TRUE(api->setParamList(row.setter, row.args));
      // Being a set, it holds a setter once, however many rows and environments name it. The loop
      // at the end builds the same "class|setter" key, so the two must change together.
      covered.insert(std::string(row.cls) + "|" + row.setter);
      EXPECT_EQ(api->accessType(), row.method);
      EXPECT_DOUBLE_EQ(api->timeout(), row.timeout);
      std::string path = row.path;
      std::string expected;
      // rfind from position 0 is a prefix test. "<news>/" has 7 characters, so "<news>/readnews"
      // becomes the news address, a slash and "readnews".
      if (path.rfind("<news>/", 0) == 0) {
        expected = env.news + "/" + path.substr(7);
      } else {
        // Tag 22 is the one tag expected on the https address; the last test checks the same split
        // on webServerName(22).
        expected = (api->tag() == 22 ? env.https : env.base) + "/" + path;
      }
      EXPECT_EQ(api->fullUrlPrefix(), expected);
      Params want = row.own;
      if (row.base) {
        // Base values are written last and would replace an own parameter of the same name; no row
        // has such a clash.
        for (const auto& [k, v] : baseParams()) want[k] = v;
      }
      Params got;
      for (const auto& [k, v] : api->params()) got[k] = textOf(v);
      // Only the login row carries "m", whose value changes from one object to the next. got["m"]
      // creates an empty entry when the key is missing, so the check fails for a missing value as
      // well as for an empty one. The mark then takes its place, which lets the map comparison
      // judge the remaining keys.
      if (want.count("m")) {
        EXPECT_FALSE(got["m"].empty());
        got["m"] = "<random>";
      }
      // Whole maps are compared, so an unexpected extra parameter fails just like a missing or a
      // wrong one.
      EXPECT_EQ(got, want);
      // The cookie type hangs on the class alone, whatever the setter or the environment. A class
      // added to the table is held to 0 unless it is named here.
      EXPECT_EQ(api->cookieType(), std::string(row.cls) == "ServerNewsListApi"        ? 1
                                   : std::string(row.cls) == "ServerAdvertiseListApi" ? 2
                                                                                      : 0);
    }
  }
  // Every setter of every class is in the table above.
  size_t setters = 0;
  // Asks PortalApi itself what exists, so a setter added there without a row is reported by name.
  // The count runs per class: one setter name under two classes counts twice, as it does in
  // covered.
  for (const std::string& cls : PortalApi::classNames()) {
    for (const std::string& setter : PortalApi::setterNames(cls)) {
      ++setters;
      EXPECT_TRUE(covered.count(cls + "|" + setter)) << cls << " " << setter;
    }
  }
  // Also notices a class without setters, which the loop above passes over in silence. The number
  // has to follow the class list.
  EXPECT_EQ(PortalApi::classNames().size(), 55u);
  // The other direction: the loop shows that each listed setter has a row, and equal counts show
  // that no row names a setter that PortalApi does not list.
  EXPECT_EQ(covered.size(), setters);
}

// Values have to be encoded one by one before they are joined, or an "&", "=" or "#" inside a
// value would split the query or end it. The parameters are searched for singly, which leaves
// their order in the URL open.
TEST_F(Catalogue, FullUrlEncodesEachKeyAndValueAndSkipsBytes) {
  auto api = PortalApi::make("ServerSendMessageApi");
  ASSERT_TRUE(api->setParamList("setParamListWithEmployeeid:serviceResId:content:", {"e 1", "a&b=c+d#", "中文"}));
  const std::string url = api->fullUrl();
  // Percent-encoding works on the UTF-8 bytes: the two characters take three bytes each, which
  // gives six groups.
  EXPECT_NE(url.find("msgcode=%E4%B8%AD%E6%96%87"), std::string::npos) << url;
  EXPECT_NE(url.find("serviceresid=a%26b%3Dc%2Bd%23"), std::string::npos) << url;
  // A space must become %20 and not the "+" of form encoding; a real plus sign is sent as %2B, as
  // the check before this one shows.
  EXPECT_NE(url.find("employeeid=e%201"), std::string::npos) << url;
  // The way back: the query must be split at "&" and "=" before it is decoded, or the decoded "&"
  // would cut this value down to "a".
  EXPECT_EQ(utils::params(url)["serviceresid"], "a&b=c+d#");

  auto upload = PortalApi::make("ServerUploadportraitApi");
  // The byte array is still a parameter, as the table expects "imagebytes" in params(); only the
  // URL leaves it out.
  upload->setParamList("setParamListWithImagebytes:userid:", {networks::Bytes{1, 2}, "u1"});
  EXPECT_EQ(upload->fullUrl().find("imagebytes"), std::string::npos);

  // No parameters at all still ends in "?"; equal parameter sets give equal URLs.
  auto intro = PortalApi::make("ServerNewsPaperApi");
  // Cleared before setParam, the call that brings in the base parameters, so vid has to be left
  // out and not sent empty. It stays cleared for the object made last, which the comparison of the
  // two URLs relies on.
  context_->vid_ = std::nullopt;
  intro->setParamList("setParam", {});
  EXPECT_EQ(intro->params().count("vid"), 0u);
  // 11 base parameters without vid make 10; setParam adds none of its own.
  EXPECT_EQ(intro->params().size(), baseParams().size() - 1);
  auto bare = PortalApi::make("ServerNewsPaperApi");
  // No setter was called on this object, so even the base parameters are missing and nothing
  // follows the "?".
  EXPECT_EQ(bare->fullUrl(), "http://portal.tormi.example/newspaper/news/newslist?");
  auto again = PortalApi::make("ServerNewsPaperApi");
  again->setParamList("setParam", {});
  // Holds because both objects were set up alike and the base parameters carry nothing that
  // changes between calls. The login action could not pass this, as its "m" differs per object.
  EXPECT_EQ(again->fullUrl(), intro->fullUrl());
}

// Refusals come back as answers: null for an unknown class, false for an unknown setter or a wrong
// number of arguments. A caller that ignores the false goes on with an action that has no
// parameters.
TEST_F(Catalogue, SettersRejectUnknownNamesAndWrongCounts) {
  EXPECT_EQ(PortalApi::make("NoSuchApi"), nullptr);
  auto api = PortalApi::make("ServerLogoutApi");
  // The setter has one colon and takes one argument, so an empty list is refused.
  EXPECT_FALSE(api->setParamList("setParamListWithUserid:", {}));
  EXPECT_FALSE(api->setParamList("setNothing:", {"x"}));
  // A refused call leaves nothing behind, not even the base parameters that a successful one adds.
  EXPECT_TRUE(api->params().empty());
  // Two objects get the same name and password, so a difference in "m" cannot come from the input.
  // The value must be made per object, not once per run.
  auto a = PortalApi::make("REZAServerMobileLoginApi"), b = PortalApi::make("REZAServerMobileLoginApi");
  a->setParamList("setParamListWithUserName:Password:", {"zs", "pw"});
  b->setParamList("setParamListWithUserName:Password:", {"zs", "pw"});
  EXPECT_NE(a->textParam("m"), b->textParam("m"));
}

// Asks ServerQZInfo directly for what the table sees only as part of a full URL: the address of
// the current environment joined with the segment that belongs to a tag.
TEST_F(Catalogue, SegmentsAndEnvironmentBases) {
  ServerQZInfo& info = ServerQZInfo::sharedInstance();
  // Until env_ is changed, the fixture's environment gives the addresses listed as type 4 above.
  // Tags 0, 28 and 54 add no segment and keep the closing slash, while tag 22 ends in "m" without
  // one.
  EXPECT_EQ(info.webServerName(0), "http://portal.tormi.example/tormi3v/");
  EXPECT_EQ(info.webServerName(28), "http://portal.tormi.example/tormi3v/");
  EXPECT_EQ(info.webServerName(54), "http://portal.tormi.example/tormi3v/");
  EXPECT_EQ(info.webServerName(22), "https://portal.tormi.example/tormi3v/m");
  context_->env_ = 3;
  // The same shared object must answer differently once env_ changes, so an address kept from an
  // earlier call would fail here.
  EXPECT_EQ(info.webServerName(22), "http://pre.tormi.example/pretormi3v/m");
  context_->env_ = 7;
  // An environment number without an address is no error: the address part is empty and only the
  // slash and the segment remain.
  EXPECT_EQ(info.webServerName(22), "/m");
  EXPECT_EQ(info.imageServerNameWithFileName("abc"), "http://img1.tormi.example");
  // 100 is the character code of "d" in the name: 100 % 6 is 4, and 1 more gives host 5. The
  // remainder runs from 0 to 5, so the formula reaches hosts 1 to 6. The three-letter name before
  // it lands on host 1.
  EXPECT_EQ(info.imageServerNameWithFileName("abcde"), "http://img5.tormi.example");  // 100 % 6 + 1
}

}  // namespace
