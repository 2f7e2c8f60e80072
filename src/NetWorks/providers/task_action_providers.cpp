/*
 * Six task actions turn their setter arguments into one kept JSON object, and refresh reads that
 * object back into the argument list of a server call. The TaskActionProvider subclasses differ
 * just in class name, selector and key list, so their setters end in keepArguments and share one
 * refresh and one success handler. FeedbackProvider does its own keeping and sending, because its
 * isComplete flag chooses between two argument lists. A setter has to run before refresh, since
 * refresh takes its values from what was kept.
 */
#include "NetWorks/providers/task_action_providers.h"

namespace {
// A missing value becomes JSON null and not "", so an argument that was never given stays distinct
// from one given as empty text.
nlohmann::json valueOf(const std::optional<std::string>& s) { return s ? nlohmann::json(*s) : nlohmann::json(); }
}  // namespace

// Pairs values with keys_ by position. For TaskCopyProvider, {"u1", nullopt, "t9", "x"} is kept as
// userid "u1", copylist null, taskid "t9" and whereresult "x". The names come from keys_ alone, so
// a setter that lists its values in another order would file them under the wrong keys without any
// error.
void TaskActionProvider::keepArguments(const std::vector<std::optional<std::string>>& values) {
  nlohmann::json kept = nlohmann::json::object();
  // The loop stops at the shorter of the two lists: a surplus value is dropped, and a key without
  // a value is left out of the object instead of being set to null.
  for (size_t i = 0; i < keys_.size() && i < values.size(); ++i) kept[keys_[i]] = valueOf(values[i]);
  keep(std::move(kept));
}

// Walks keys_ and not the kept object, because a nlohmann object is sorted by key by default while
// the setter takes its arguments by position. For TaskCopyProvider the sorted order would put
// copylist before userid.
void TaskActionProvider::refresh() {
  DataProvider::refresh();
  std::vector<networks::Arg> args;
  for (const char* key : keys_) args.push_back(kept(key));
  send(className_, setter_, args);
}

// The answer's content is not looked at: reaching this handler is the success, and the delegate is
// told with no row stored.
void TaskActionProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult&) {
  safeDelegate_QuerySuccessed(this);
}

// The selector has six argument labels and the list six keys in the same order; the two must
// change together. The keys are local names for the kept object, so their spelling need not follow
// the selector, as with taskID and "taskid".
TaskApproveProvider::TaskApproveProvider()
    : TaskActionProvider("REZAServerTaskApproveApi",
                         "setParamListWithUserID:taskID:opinion:remindCode:operateType:whereresult:",
                         {"userid", "taskid", "opinion", "remindcode", "operatetype", "whereresult"}) {}
void TaskApproveProvider::setParamListWithUserIDTaskIDOpinionRemindCodeOperateTypeWhereresult(
    const std::optional<std::string>& userId, const std::optional<std::string>& taskId,
    const std::optional<std::string>& opinion, const std::optional<std::string>& remindCode,
    const std::optional<std::string>& operateType, const std::optional<std::string>& whereresult) {
  keepArguments({userId, taskId, opinion, remindCode, operateType, whereresult});
}

TaskCopyProvider::TaskCopyProvider()
    : TaskActionProvider("REZAServerTaskCopyApi", "setParamListWithUserID:copylist:taskid:whereresult:",
                         {"userid", "copylist", "taskid", "whereresult"}) {}
void TaskCopyProvider::setParamListWithUserIDCopylistTaskidWhereresult(const std::optional<std::string>& userId,
                                                                        const std::optional<std::string>& copylist,
                                                                        const std::optional<std::string>& taskId,
                                                                        const std::optional<std::string>& whereresult) {
  keepArguments({userId, copylist, taskId, whereresult});
}

// The task id is kept under "taskeid" here, not under "taskid" as in the approve and copy actions.
TaskForwardProvider::TaskForwardProvider()
    : TaskActionProvider("REZAServerTaskForwardApi", "setParamListWithUserID:convalue:dealer:taskeid:whereresult:",
                         {"userid", "convalue", "dealer", "taskeid", "whereresult"}) {}
void TaskForwardProvider::setParamListWithUserIDConvalueDealerTaskeidWhereresult(
    const std::optional<std::string>& userId, const std::optional<std::string>& convalue,
    const std::optional<std::string>& dealer, const std::optional<std::string>& taskId,
    const std::optional<std::string>& whereresult) {
  keepArguments({userId, convalue, dealer, taskId, whereresult});
}

TaskPigeonholeProvider::TaskPigeonholeProvider()
    : TaskActionProvider("REZAServerTaskPigeonholeApi", "setParamListWithUserID:bussinessid:username:whereresult:",
                         {"userid", "bussinessid", "username", "whereresult"}) {}
void TaskPigeonholeProvider::setParamListWithUserIDBussinessidUsernameWhereresult(
    const std::optional<std::string>& userId, const std::optional<std::string>& bussinessId,
    const std::optional<std::string>& userName, const std::optional<std::string>& whereresult) {
  keepArguments({userId, bussinessId, userName, whereresult});
}

ChanelTaskProvider::ChanelTaskProvider()
    : TaskActionProvider("REZAServerChanelTaskApi", "setParamListWithUserID:bussinessid:closecontext:whereresult:",
                         {"userid", "bussinessid", "closecontext", "whereresult"}) {}
void ChanelTaskProvider::setParamListWithUserIDBussinessidClosecontextWhereresult(
    const std::optional<std::string>& userId, const std::optional<std::string>& bussinessId,
    const std::optional<std::string>& closeContext, const std::optional<std::string>& whereresult) {
  keepArguments({userId, bussinessId, closeContext, whereresult});
}

AddNewTaskProvider::AddNewTaskProvider()
    : TaskActionProvider("REZAServerAddNewTaskApi", "setParamListWithUserID:taskinfo:whereresult:",
                         {"userid", "taskinfo", "whereresult"}) {}
void AddNewTaskProvider::setParamListWithUserIDTaskinfoWhereresult(const std::optional<std::string>& userId,
                                                                   const std::optional<std::string>& taskInfo,
                                                                   const std::optional<std::string>& whereresult) {
  keepArguments({userId, taskInfo, whereresult});
}

// ---- feedback

void FeedbackProvider::setParamListWithUserIDItemidIsrtxIsinfoTaskcontentWhereresultIsComplete(
    const std::optional<std::string>& userId, const std::optional<std::string>& itemId,
    const std::optional<std::string>& isrtx, const std::optional<std::string>& isinfo,
    const std::optional<std::string>& taskContent, const std::optional<std::string>&, bool complete) {
  // Stored beside the values because refresh picks the form from this flag alone.
  isComplete = complete;
  // Each inner pair starts with a string, so the braces build a JSON object and not an array. The
  // caller's whereresult is an unnamed parameter and is dropped; "" stands in its place.
  keep({{"userid", valueOf(userId)}, {"itemid", valueOf(itemId)}, {"isrtx", valueOf(isrtx)},
        {"isinfo", valueOf(isinfo)}, {"taskcontent", valueOf(taskContent)}, {"whereresult", ""}});
}

void FeedbackProvider::setParamListWithUserIDItemidTaskcontentFilenameFileurlWhereresultIsComplete(
    const std::optional<std::string>& userId, const std::optional<std::string>& itemId,
    const std::optional<std::string>& taskContent, const std::optional<std::string>& fileName,
    const std::optional<std::string>& fileUrl, const std::optional<std::string>&, bool complete) {
  isComplete = complete;
  // These keys cover the completion form that refresh sends when isComplete is true; isrtx and
  // isinfo belong to the other form and are not set here.
  keep({{"userid", valueOf(userId)}, {"itemid", valueOf(itemId)}, {"filename", valueOf(fileName)},
        {"fileurl", valueOf(fileUrl)}, {"taskcontent", valueOf(taskContent)}, {"whereresult", ""}});
}

void FeedbackProvider::setParamListWithUserIDItemidTaskcontentDocumentDicFileurlWhereresultIsComplete(
    const std::optional<std::string>& userId, const std::optional<std::string>& itemId,
    const std::optional<std::string>& taskContent, const nlohmann::json& documentDic,
    const std::optional<std::string>& fileUrl, const std::optional<std::string>&, bool complete) {
  isComplete = complete;
  // "filename" receives the whole document object here, where the file name setter puts a text or
  // null. The completion form passes either one on in its fourth argument.
  keep({{"userid", valueOf(userId)}, {"itemid", valueOf(itemId)}, {"taskcontent", valueOf(taskContent)},
        {"filename", documentDic}, {"fileurl", valueOf(fileUrl)}, {"whereresult", ""}});
}

// Both forms call the same class with a different selector and end in a literal flag that agrees
// with the branch taken. The argument order is that of the selector, not that in which the setters
// list the keys.
void FeedbackProvider::refresh() {
  DataProvider::refresh();
  if (isComplete) {
    send("REZAServerFeedbackApi",
         "setParamListWithUserID:itemid:taskcontent:DocumentDic:fileurl:whereresult:isComplete:",
         {kept("userid"), kept("itemid"), kept("taskcontent"), kept("filename"), kept("fileurl"), "", true});
  } else {
    send("REZAServerFeedbackApi", "setParamListWithUserID:itemid:isrtx:isinfo:taskcontent:whereresult:isComplete:",
         {kept("userid"), kept("itemid"), kept("isrtx"), kept("isinfo"), kept("taskcontent"), "", false});
  }
}

void FeedbackProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult&) {
  safeDelegate_QuerySuccessed(this);
}
