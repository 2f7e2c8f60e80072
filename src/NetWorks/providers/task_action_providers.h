// The task actions: approve, copy, forward, archive, cancel, create and
// feedback. Each keeps the values of one action, sends it on every refresh
// (and query: they hold no rows), and reports success or failure; nothing is
// cached and a success leaves `dic` as it was.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

// The shared shape: one action class, one setter, the kept keys in the
// setter's argument order.
class TaskActionProvider : public PortalDataProvider {
 public:
  double expiredTime() const override { return 3600; }
  // Sends the values kept last, so calling it again repeats the same action on the server unless a
  // setter ran in between.
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 protected:
  // Protected, so an action exists only through a subclass that names its class, selector and
  // keys. The texts are held as bare pointers and must outlive the provider; string literals, as
  // the subclasses pass, do.
  TaskActionProvider(const char* className, const char* setter, std::vector<const char*> keys)
      : className_(className), setter_(setter), keys_(std::move(keys)) {}
  // Takes the values in the order of keys_. A subclass setter calls it ahead of refresh, which
  // reads the same keys back.
  void keepArguments(const std::vector<std::optional<std::string>>& values);

 private:
  const char* className_;
  const char* setter_;
  // One order serves two purposes: entry i names value i when it is kept and places it as argument
  // i when it is sent. With {"userid", "taskinfo", "whereresult"}, the second value is filed as
  // taskinfo and goes out second.
  std::vector<const char*> keys_;
};

// Adds no state of its own: the constructor fixes the call, the setter fills it, and the inherited
// refresh sends it.
class TaskApproveProvider : public TaskActionProvider {
 public:
  TaskApproveProvider();
  // The six values are passed on as given, whereresult included; an empty optional is kept as
  // null.
  void setParamListWithUserIDTaskIDOpinionRemindCodeOperateTypeWhereresult(
      const std::optional<std::string>& userId, const std::optional<std::string>& taskId,
      const std::optional<std::string>& opinion, const std::optional<std::string>& remindCode,
      const std::optional<std::string>& operateType, const std::optional<std::string>& whereresult);
};

// The task id is the third argument here, after the copy list, while approve has it second.
class TaskCopyProvider : public TaskActionProvider {
 public:
  TaskCopyProvider();
  void setParamListWithUserIDCopylistTaskidWhereresult(const std::optional<std::string>& userId,
                                                        const std::optional<std::string>& copylist,
                                                        const std::optional<std::string>& taskId,
                                                        const std::optional<std::string>& whereresult);
};

class TaskForwardProvider : public TaskActionProvider {
 public:
  TaskForwardProvider();
  // The task id comes fourth, after convalue and dealer, and is kept as "taskeid".
  void setParamListWithUserIDConvalueDealerTaskeidWhereresult(const std::optional<std::string>& userId,
                                                               const std::optional<std::string>& convalue,
                                                               const std::optional<std::string>& dealer,
                                                               const std::optional<std::string>& taskId,
                                                               const std::optional<std::string>& whereresult);
};

// Works on a bussinessid and a user name; no key for a task id is kept.
class TaskPigeonholeProvider : public TaskActionProvider {
 public:
  TaskPigeonholeProvider();
  void setParamListWithUserIDBussinessidUsernameWhereresult(const std::optional<std::string>& userId,
                                                            const std::optional<std::string>& bussinessId,
                                                            const std::optional<std::string>& userName,
                                                            const std::optional<std::string>& whereresult);
};

// Shares its first two keys, userid and bussinessid, with TaskPigeonholeProvider; the third is
// closecontext in place of username.
class ChanelTaskProvider : public TaskActionProvider {
 public:
  ChanelTaskProvider();
  void setParamListWithUserIDBussinessidClosecontextWhereresult(const std::optional<std::string>& userId,
                                                                const std::optional<std::string>& bussinessId,
                                                                const std::optional<std::string>& closeContext,
                                                                const std::optional<std::string>& whereresult);
};

// The new task travels as a single text, which is neither parsed nor checked on the way to the
// server.
class AddNewTaskProvider : public TaskActionProvider {
 public:
  AddNewTaskProvider();
  void setParamListWithUserIDTaskinfoWhereresult(const std::optional<std::string>& userId,
                                                 const std::optional<std::string>& taskInfo,
                                                 const std::optional<std::string>& whereresult);
};

// Progress (on time) or completion; the form is chosen by isComplete, not
// by the setter that filled it.
class FeedbackProvider : public PortalDataProvider {
 public:
  double expiredTime() const override { return 3600; }
  // Fills the keys of the progress form, the one refresh sends while isComplete is false. The
  // whereresult argument is ignored and "" is sent, unlike in the TaskActionProvider subclasses,
  // which pass theirs on.
  void setParamListWithUserIDItemidIsrtxIsinfoTaskcontentWhereresultIsComplete(
      const std::optional<std::string>& userId, const std::optional<std::string>& itemId,
      const std::optional<std::string>& isrtx, const std::optional<std::string>& isinfo,
      const std::optional<std::string>& taskContent, const std::optional<std::string>& whereresult, bool isComplete);
  // Fills the keys of the completion form, with the file name as plain text. The whereresult
  // argument is ignored here too.
  void setParamListWithUserIDItemidTaskcontentFilenameFileurlWhereresultIsComplete(
      const std::optional<std::string>& userId, const std::optional<std::string>& itemId,
      const std::optional<std::string>& taskContent, const std::optional<std::string>& fileName,
      const std::optional<std::string>& fileUrl, const std::optional<std::string>& whereresult, bool isComplete);
  // The document dictionary ({"filePath", "upload_name"}) goes under "filename".
  void setParamListWithUserIDItemidTaskcontentDocumentDicFileurlWhereresultIsComplete(
      const std::optional<std::string>& userId, const std::optional<std::string>& itemId,
      const std::optional<std::string>& taskContent, const nlohmann::json& documentDic,
      const std::optional<std::string>& fileUrl, const std::optional<std::string>& whereresult, bool isComplete);
  void refresh() override;
  // Passes the success to the delegate and leaves the server's answer unread.
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  // Read at the moment of refresh, so a change made after a setter still decides the form. Each of
  // the three setters overwrites it.
  bool isComplete = false;
};
