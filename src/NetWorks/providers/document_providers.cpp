/*
 * Serves the document screens: document lists, folders, upload and details, plus a queue that
 * downloads packages one at a time. For each provider a setter keeps the parameters and the kind
 * of request, refresh() sends them, and the success callback stores rows or finishes the upload.
 * Setters come first, because filters and requests read what they keep. The download queue lives
 * in two parallel arrays, tasks and file names, whose fronts are the running download; each
 * ending, good or bad, removes both fronts and starts the next.
 */
#include "NetWorks/providers/document_providers.h"

#include <filesystem>

#include "NetWorks/file_names.h"
#include "platform/atomic_file.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/checked_numbers.h"

using T = networks::Attribute::Type;

namespace {

constexpr int32_t kLoadMorePageSize = 10;
constexpr auto kProgressSlideDelay = std::chrono::milliseconds(500);
constexpr double kProgressSlideSeconds = 0.5;

// Pairs of row attribute and answer key. The table drives both the registration of DocumentEntity
// and documentRow(), so one new pair here adds the attribute and fills it.
const char* const kDocumentKeys[][2] = {
    {"documentID", "document_id"},   {"downloadID", "download_id"},   {"fileDocumentID", "file_id"},
    {"title", "title"},              {"content", "content"},          {"typeName", "type_name"},
    {"typeURL", "type_url"},         {"documentSize", "document_size"}, {"uploadName", "upload_name"},
    {"downloadName", "download_name"}, {"downloadTime", "download_time"}, {"downloadURL", "download_url"},
    {"sharerID", "sharer_id"},       {"sharerName", "sharer_name"},   {"createTime", "create_time"},
    {"lastUpdateTime", "last_update_time"}, {"downloadAmount", "download_amount"},
    {"isMydownload", "is_my_download"}, {"possessorType", "possessor_type"}};

std::once_flag g_document_entities;
// Called by the constructors of all three provider classes below, with one once_flag between them.
// "type" is added by hand because it is a number that the answer does not supply, while the
// attributes from the table are texts.
void registerDocumentEntities() {
  std::vector<networks::Attribute> doc;
  for (const auto& k : kDocumentKeys) doc.push_back({k[0], T::Text});
  doc.push_back({"type", T::Double});
  networks::registerEntitiesOnce(
      g_document_entities,
      {{"DocumentEntity", doc},
       {"FileDocumentEntity",
        {{"fileDoumentID", T::Text}, {"fileName", T::Text}, {"creator", T::Text},
         {"createTime", T::Text}, {"status", T::Text}, {"lastDocumentTitle", T::Text},
         {"lastDocumentCreateTime", T::Text}}}});
}

// A key whose value is null is left out of the row. The type and the sort time are not set here;
// the callers add what they need.
nlohmann::json documentRow(const nlohmann::json& e) {
  nlohmann::json row = nlohmann::json::object();
  for (const auto& k : kDocumentKeys) networks::putText(row, k[0], e, k[1]);
  return row;
}

// A document's details fill the document's own fields only: its download
// record (id, time, the "mine" mark) and the possessor type belong to a
// list row and stay out of the cached copy.
nlohmann::json documentDetailRow(const nlohmann::json& e) {
  // These names are row attributes, the left column of kDocumentKeys, not answer keys: they are
  // erased after documentRow() has renamed them.
  static const char* const kListOnly[] = {"downloadID", "downloadTime", "isMydownload", "possessorType"};
  nlohmann::json row = documentRow(e);
  for (const char* key : kListOnly) row.erase(key);
  return row;
}

// The answer key whose time orders a list: kind 1 takes the last update, kind 2 the creation, and
// other kinds the download time.
const char* timeFieldFor(int32_t kind) {
  return kind == 1 ? "last_update_time" : kind == 2 ? "create_time" : "download_time";
}

}  // namespace

// Both the downloads and the uploaded packages get their path here, so a package kept after an
// upload as "57.zip" is found under the same name a download would use. The name passes through
// safeFileName() before it is joined to the folder.
std::filesystem::path networks::documentCacheFile(const std::string& name) {
  return platform::Paths::documentsFolder() / "zip" / networks::safeFileName(name);
}

// ---- document lists

DocumentListDataProvider::DocumentListDataProvider() { registerDocumentEntities(); }

// The two setters that take a folder fix documentType at 1, which makes the filter and sendPage()
// use fileId. The two without a folder take the type from the caller, who should not pass 1 there,
// as no fileId is kept.
void DocumentListDataProvider::setParamListWithFileIDUserIDPageNumPageSize(const std::string& fileId,
                                                                           const std::string& user, int32_t page,
                                                                           int32_t rows) {
  documentType = 1;
  keep({{"fileId", fileId}, {"userInfo", user}, {"page", page}, {"rows", rows}});
}

void DocumentListDataProvider::setParamListWithFileIDUserIDKeyWordPageNumPageSize(const std::string& fileId,
                                                                                  const std::string& user,
                                                                                  const std::string& keyWord,
                                                                                  int32_t page, int32_t rows) {
  documentType = 1;
  keep({{"fileId", fileId}, {"userInfo", user}, {"keyWord", keyWord}, {"page", page}, {"rows", rows}});
}

void DocumentListDataProvider::setParamListWithUserIDPageNumPageSizeType(const std::string& user, int32_t page,
                                                                         int32_t rows, int32_t type) {
  documentType = type;
  keep({{"userInfo", user}, {"page", page}, {"rows", rows}});
}

void DocumentListDataProvider::setParamListWithUserIDKeyWordPageNumPageSizeType(const std::string& user,
                                                                                const std::string& keyWord,
                                                                                int32_t page, int32_t rows,
                                                                                int32_t type) {
  documentType = type;
  keep({{"userInfo", user}, {"keyWord", keyWord}, {"page", page}, {"rows", rows}});
}

// The lists share DocumentEntity, so the type separates them. Type 1 also needs the folder,
// otherwise the documents of different folders would show up in one list.
std::shared_ptr<networks::FetchedResultsController> DocumentListDataProvider::customFetchedResultsController() {
  std::vector<networks::Condition> where = {{"type", "=", documentType}};
  if (documentType == 1) where.push_back({"fileDocumentID", "=", keptValue("fileId")});
  return fetchRows(std::move(where), "updatetime", false);
}

// The two request forms differ in what they name: type 1 sends the folder and the user, the others
// send the user and the type itself. Page and row count come from the caller, since refresh() and
// loadMore() take them from different places.
void DocumentListDataProvider::sendPage(const networks::Arg& page, const networks::Arg& rows) {
  if (documentType == 1) {
    send("REZAServerGetDocumentApi", "setParamListWithFileID:UserID:KeyWord:PageNum:PageSize:",
         {kept("fileId"), kept("userInfo"), kept("keyWord"), page, rows});
  } else {
    send("REZAServerGetDocumentApi", "setParamListWithCustomID:KeyWord:PageNum:PageSize:Type:",
         {kept("userInfo"), kept("keyWord"), page, rows, documentType});
  }
}

void DocumentListDataProvider::refresh() {
  DataProvider::refresh();
  sendPage(kept("page"), kept("rows"));
}

void DocumentListDataProvider::loadMore() {
  DataProvider::loadMore();
  // The same 10 goes into the page calculation and the request. The two must agree: a page number
  // worked out for one size points at other rows when the server cuts pages by another.
  sendPage(nextPageFor(kLoadMorePageSize), kLoadMorePageSize);
}

void DocumentListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = documentRow(e);
    row["type"] = documentType;
    // A missing, null or unreadable time gives 0.0, so the row still has a number to sort by. For
    // type 2, a create_time of "1970-01-02 08:00:00" is midnight UTC of that day and gives
    // 86400000.
    const std::optional<int64_t> ms = networks::shanghaiTimeMillis(networks::textOf(e, timeFieldFor(documentType)).value_or(""));
    row["updatetime"] = ms ? static_cast<double>(*ms) : 0.0;
    rows.push_back(std::move(row));
  }
  // Runs on a list answer, not on the answer to the share request. After addShareDocument was
  // called with type 2, the next list answer sets shareSuccess, and moving shareType on to 3 keeps
  // later answers from setting it again.
  if (shareType == 2) {
    shareSuccess = true;
    shareType = 3;
  }
  storeRows(rows);
}

void DocumentListDataProvider::deleteShareDocumentWithUserInfoDocumentIdType(const std::string& user,
                                                                             const std::string& documentId,
                                                                             int32_t type) {
  sendWithoutDelegate("REZAServeDeleteDocumentApi", "setParamListWithWithUserId:DocumentID:Type:",
                      {user, documentId, type});
}

void DocumentListDataProvider::addShareDocumentWithUserInfoFileIDDocumentIdType(const std::string& user,
                                                                                const std::string& fileId,
                                                                                const std::string& documentId,
                                                                                int32_t type) {
  // The caller's type is kept here for the list callback; the request below sends a fixed 2
  // whatever was passed.
  shareType = type;
  sendWithoutDelegate("REZAServeAddShareDownloadApi", "setParamListWithWithUserId:FileID:DocumentID:Type:",
                      {user, fileId, documentId, 2});
}

// Returns true when the download was queued, false when the address is already in this queue. With
// an empty queue, "a" starts at once, "b" waits, and a second "a" gives false; when "a" ends, "b"
// starts. True does not mean the download will succeed: it may already have failed in startNext().
bool DocumentListDataProvider::addDownloadTaskAndDocumentNameWithFileInfoCell(
    const std::string& url, const std::string& name, std::shared_ptr<networks::DownloadCell> cell) {
  shareDM = &DownloadManager::sharedInstance();
  for (const auto& queued : taskArray) {
    if (queued->api->resourceUrl == url) return false;  // one download per URL
  }
  std::shared_ptr<DownloadTask> task = DownloadTask::initWithDownloadURLAndFileInfoCell(url, std::move(cell));
  task->delegate = this;
  taskArray.push_back(task);
  // The name has to be in place before startNext() runs, because that can fail the head on the
  // spot, and downloadFailed() removes the front of both arrays.
  documentNameArray.push_back(name);
  // A size of 1 means the queue was empty. Otherwise a download is in progress and its end starts
  // the next one.
  if (taskArray.size() == 1) startNext();
  return true;
}

void DocumentListDataProvider::addDownloadTaskAndDocumentNameWithFileInfoCellWithNoStatus(
    const std::string& url, const std::string& name, std::shared_ptr<networks::DownloadCell> cell, bool noStatus) {
  // One flag for the whole provider, read when a download ends: the latest value holds for the
  // downloads already waiting too. True leaves out the "已下载" text.
  status = noStatus;
  addDownloadTaskAndDocumentNameWithFileInfoCell(url, name, std::move(cell));
}

void DocumentListDataProvider::addDownloadTaskWithUserIdAndDocuemntIDAndDocumentNameWithFileInfoCell(
    const std::string& url, const std::string& user, const std::string& documentId, const std::string& name,
    std::shared_ptr<networks::DownloadCell> cell) {
  // A download already queued was reported when it was queued.
  if (!addDownloadTaskAndDocumentNameWithFileInfoCell(url, name, std::move(cell))) return;
  // Type 1 with no folder marks a download; addShareDocument uses the same action with a folder
  // and type 2.
  sendWithoutDelegate("REZAServeAddShareDownloadApi", "setParamListWithWithUserId:DocumentID:Type:",
                      {user, documentId, 1});
}

// The manager runs one download per address and does not start a second
// one, which would leave the head of this queue waiting for ever. A download
// of the address that nobody waits for any more (its list has gone) gives
// way to this one; one that another list still waits for makes the head
// fail now, and the queue goes on.
void DocumentListDataProvider::startNext() {
  if (taskArray.empty() || !shareDM) return;
  const std::shared_ptr<DownloadTask> head = taskArray.front();
  // Picked in the loop but dealt with after it, so that allApis is not changed while it is being
  // walked. The shared pointer also keeps the request alive through remove().
  std::shared_ptr<DownloadApi> running;
  for (const auto& api : shareDM->allApis) {
    if (api != head->api && api->resourceUrl == head->api->resourceUrl) running = api;
  }
  // An expired delegate means that the list which started this download is gone. It has to be
  // cancelled and removed before the head is executed, since the manager does not start a second
  // download for an address it still holds.
  if (running && running->delegate.expired()) {
    running->cancel();
    shareDM->remove(running.get());
  } else if (running) {
    // Calls back into startNext() for the next task. Each round takes one task off the queue, so
    // the recursion ends at the latest when the queue is empty.
    downloadFailed(head.get());
    return;
  }
  shareDM->executeDownloadApi(head->api);
}

// Accepts data for the head only; a late call for a task no longer in front is ignored, as it
// would otherwise take the name and place of another download.
void DocumentListDataProvider::nextTaskDownloadData(DownloadTask* task, const std::string& data) {
  if (taskArray.empty() || taskArray.front().get() != task) return;
  // Holds the task past the erase below, because its cell is still needed and the array may have
  // been the last owner. Inside this method the name hides the provider's keep().
  std::shared_ptr<DownloadTask> keep = taskArray.front();
  // The name is read before the erase, while both fronts still belong to this task.
  const std::filesystem::path file = networks::documentCacheFile(documentNameArray.front());
  taskArray.erase(taskArray.begin());
  documentNameArray.erase(documentNameArray.begin());
  // The row says "已下载" only once the package is on the disk: a package
  // that could not be written leaves the row as it was before the download
  // and says so.
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const bool written = platform::writeFileAtomically(file, data);
  if (!written) platform::Console::log("document download not written: " + file.string());
  if (std::shared_ptr<networks::DownloadCell> cell = keep->cell) {
    cell->setIsDownloading(false);
    if (!written) {
      cell->showDownloadNotSaved();
    } else {
      if (!status) cell->showDownloadedStatus("已下载");
      // After a 0.5 s pause the full bar slides out to the right over 0.5 s,
      // and is emptied when the slide ends. (The pause is a timer of its
      // own: a headless animation shows its end state as soon as it starts.)
      const double width = cell->progressWidth();
      std::weak_ptr<networks::DownloadCell> weak = cell;
      platform::RunLoop::main().performAfterDelay(kProgressSlideDelay, [weak, width] {
        platform::ui::animateWithDuration(
            kProgressSlideSeconds,
            [weak, width] {
              if (auto c = weak.lock()) c->setProgressFrame(networks::kProgressBarFullWidthPoints, width);
            },
            [weak](bool) {
              if (auto c = weak.lock()) c->setProgressFrame(0, 0);
            });
      });
    }
  }
  // Reached whether or not the package was written and whether or not there is a cell. It does not
  // wait for the slide, so the next download can begin while this bar is still moving.
  startNext();
}

// Mirrors nextTaskDownloadData() without a file: the same check for the head, the same removal
// from both arrays, then the cell is told and the queue goes on. It is also called by startNext()
// for a head that cannot run.
void DocumentListDataProvider::downloadFailed(DownloadTask* task) {
  if (taskArray.empty() || taskArray.front().get() != task) return;
  std::shared_ptr<DownloadTask> keep = taskArray.front();
  taskArray.erase(taskArray.begin());
  documentNameArray.erase(documentNameArray.begin());
  if (keep->cell) {
    keep->cell->setIsDownloading(false);
    keep->cell->showDownloadFailed();
  }
  startNext();
}

// ---- folders

FileDocumentDataProvider::FileDocumentDataProvider() { registerDocumentEntities(); }

void FileDocumentDataProvider::setParamListWithUserIdPageNumPageSize(const std::string& user, int32_t page,
                                                                     int32_t rows) {
  keep({{"userInfo", user}, {"page", page}, {"rows", rows}});
}

void FileDocumentDataProvider::setParamListWithUserIdUnitCodeKeyWordPageNumPageSize(const std::string& user,
                                                                                    const std::string& unitCode,
                                                                                    const std::string& keyWord,
                                                                                    int32_t page, int32_t rows) {
  keep({{"userInfo", user}, {"unitCode", unitCode}, {"keyWord", keyWord}, {"page", page}, {"rows", rows}});
}

// No conditions: the fetch covers all stored folder rows, whatever user, unit or keyword was set.
std::shared_ptr<networks::FetchedResultsController> FileDocumentDataProvider::customFetchedResultsController() {
  return fetchRows({}, "updatetime", false);
}

void FileDocumentDataProvider::refresh() {
  DataProvider::refresh();
  // The presence of the key picks the request, not its text: an empty unitCode from the longer
  // setter still sends the form with unit and keyword.
  if (substitutionDictionary.contains("unitCode")) {
    send("REZAServerGetFileListApi", "setParamListWithUserId:UnitCode:Keyword:PageNum:PageSize:",
         {kept("userInfo"), kept("unitCode"), kept("keyWord"), kept("page"), kept("rows")});
  } else {
    send("REZAServerGetFileListApi", "setParamListWithUserId:PageNum:PageSize:",
         {kept("userInfo"), kept("page"), kept("rows")});
  }
}

void FileDocumentDataProvider::loadMore() {
  DataProvider::loadMore();
  // Sends no request for more folders; it reports success at once so that a waiting screen is told
  // the load is over.
  safeDelegate_QuerySuccessed(this);
}

void FileDocumentDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    // The attribute is spelled fileDoumentID in the registration too; both places have to change
    // together.
    networks::putText(row, "fileDoumentID", e, "file_id");
    networks::putText(row, "fileName", e, "file_name");
    for (const char* key : {"creator"}) networks::putText(row, key, e, key);
    networks::putText(row, "createTime", e, "create_time");
    networks::putText(row, "status", e, "status");
    networks::putText(row, "lastDocumentTitle", e, "last_document_title");
    networks::putText(row, "lastDocumentCreateTime", e, "last_document_create_time");
    // Only the day counts: "2024-05-01 09:30:00" becomes midnight of that day in Shanghai, so
    // folders whose last documents share a day get equal sort values. Without a readable day the
    // value is null, not 0 as in the document lists.
    const std::optional<int64_t> day =
        networks::shanghaiDayMillis(networks::textOf(e, "last_document_create_time").value_or(""));
    row["updatetime"] = day ? nlohmann::json(static_cast<double>(*day)) : nlohmann::json();
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- upload and detail

namespace {
std::mutex g_upload_mutex;
// A static inside the function is built on first use, so the slot does not depend on the
// initialisation order of other files. Its callers hold g_upload_mutex while they use the
// reference.
std::shared_ptr<UploadDocumentDataProvider>& uploadSlot() {
  static std::shared_ptr<UploadDocumentDataProvider> slot;
  return slot;
}
}  // namespace

UploadDocumentDataProvider::UploadDocumentDataProvider() { registerDocumentEntities(); }

std::shared_ptr<UploadDocumentDataProvider> UploadDocumentDataProvider::instanceUploadWithDelegate(
    DataProviderDelegate* delegate) {
  std::lock_guard<std::mutex> lock(g_upload_mutex);
  auto& slot = uploadSlot();
  // The delegate counts only when the instance is created. Later calls get the existing provider
  // with its first delegate, whatever they pass, until releaseInstance() empties the slot.
  if (!slot) slot = DataProvider::initWithDelegate<UploadDocumentDataProvider>(delegate);
  return slot;
}

void UploadDocumentDataProvider::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_upload_mutex);
  // Gives up the slot's share only: a caller that still holds the pointer keeps the provider
  // alive, while the next instanceUploadWithDelegate() makes a new one.
  uploadSlot().reset();
}

void UploadDocumentDataProvider::setParamListWithUserIdUserChineseNameFileDocumentIDTitleContentPossessorTypeDocumentDic(
    const std::string& user, const std::optional<std::string>& sharerName, const std::string& fileId,
    const std::string& title, const std::string& content, const std::string& possessorType,
    const nlohmann::json& document) {
  apiType = "Upload";
  // A missing sharer name is kept as JSON null, so that it stays distinct from an empty one.
  keep({{"userInfo", user}, {"sharername", sharerName ? nlohmann::json(*sharerName) : nlohmann::json()},
        {"fileId", fileId}, {"title", title}, {"content", content}, {"possessorType", possessorType},
        {"document", document}});
}

void UploadDocumentDataProvider::setParamListWithUserIdFileDocumentIDTitleContentPossessorTypeDocumentDic(
    const std::string& user, const std::string& fileId, const std::string& title, const std::string& content,
    const std::string& possessorType, const nlohmann::json& document) {
  setParamListWithUserIdUserChineseNameFileDocumentIDTitleContentPossessorTypeDocumentDic(
      user, std::nullopt, fileId, title, content, possessorType, document);
}

void UploadDocumentDataProvider::setParamListWithUserIdDocumentID(const std::string& user,
                                                                  const std::string& documentId) {
  apiType = "Detail";
  keep({{"userInfo", user}, {"documentId", documentId}});
}

std::shared_ptr<networks::FetchedResultsController> UploadDocumentDataProvider::customFetchedResultsController() {
  // An upload has nothing to list, so the two conditions contradict each other: no row can have a
  // documentID that is null and not null at once.
  if (apiType != "Detail") {
    return fetchRows({{"documentID", "=", nullptr}, {"documentID", "!=", nullptr}}, "updatetime", true);  // no rows
  }
  return fetchRows({{"documentID", "=", keptValue("documentId")}}, "updatetime", true);
}

void UploadDocumentDataProvider::refresh() {
  DataProvider::refresh();
  if (apiType == "Detail") {
    send("REZAServerGetDetailDocumentApi", "setParamListWithWithUserId:DocumentID:",
         {kept("userInfo"), kept("documentId")});
    // Copied after send(), so that it refers to the request just made and not to the one before;
    // uploadApi below follows the same order.
    detailApi = api;
    return;
  }
  send("REZAServerUploadDocumentApi",
       "setParamListWithUserId:UserChineseName:FileDocumentID:Title:Content:PossessorType:DocumentDic:",
       {kept("userInfo"), kept("sharername"), kept("fileId"), kept("title"), kept("content"), kept("possessorType"),
        kept("document")});
  uploadApi = api;
}

void UploadDocumentDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = networks::detail::answerOf(result);
  // The kind is read when the answer arrives, not when it was asked for. Calling the other kind of
  // setter while a request is under way would have its answer read the wrong way.
  if (apiType == "Detail") {
    // Uses the detail form of the row because the document may also be held by a list, whose
    // download record must not be overwritten.
    nlohmann::json row = documentDetailRow(networks::dictionaryOf(answer, "data"));
    row["type"] = 3;
    storeRows({row});
    return;
  }
  // The check comes first because reading a missing key from a const JSON object is not allowed.
  // It is also false when the answer is not an object.
  documentID = answer.contains("document_id") ? answer["document_id"] : nlohmann::json();
  if (!zipPath.empty()) {
    // The id may come as text or as a number: "57" and 57 both give 57.zip, without the quotes a
    // dump of the text would add.
    const std::string id = documentID.is_string() ? documentID.get<std::string>()
                           : documentID.is_null() ? std::string()
                                                  : platform::dumpReplacing(documentID);
    // An answer that names no document gives the package no name to be
    // found by: it stays where it was rather than becoming "null.zip".
    if (!id.empty()) {
      const std::filesystem::path target = networks::documentCacheFile(id + ".zip");
      std::error_code ec;
      std::filesystem::create_directories(target.parent_path(), ec);
      // A package already stored under this id is kept and the new one stays at zipPath. With the
      // error_code a failed move does not throw, so the alert, the notification and the delegate
      // call still follow.
      if (!std::filesystem::exists(target, ec)) std::filesystem::rename(zipPath, target, ec);  // a failed move is left
    }
    auto alert = platform::ui::AlertView::make("", "上传任务完成", nullptr, "确定");
    alert->show();
    platform::NotificationCenter::defaultCenter().post(networks::kUploadFinishNotification);
  }
  // The upload path stores no rows, so it tells the delegate itself.
  safeDelegate_QuerySuccessed(this);
}
