// Shared documents: the lists of one folder, of the user's shared documents
// and of the user's downloads, with a one-at-a-time download queue that
// writes each file under <Documents>/zip; the shared folders; and the
// document upload (register a document, move its zip under the id the
// server gave) and detail. Every id and file name from the server or a
// caller passes the path sanitiser before it names a file.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"
#include "NetWorks/transfer/download_manager.h"

namespace networks {
constexpr const char* kUploadFinishNotification = "uploadFinish";
// <Documents>/zip/<safe name>.
std::filesystem::path documentCacheFile(const std::string& name);
}

class DocumentListDataProvider : public PortalDataProvider, public DownloadTaskDelegate {
 public:
  DocumentListDataProvider();
  std::string entityName() const override { return "DocumentEntity"; }
  double expiredTime() const override { return 600.0; }

  void setParamListWithFileIDUserIDPageNumPageSize(const std::string& fileId, const std::string& user, int32_t page,
                                                   int32_t rows);
  void setParamListWithFileIDUserIDKeyWordPageNumPageSize(const std::string& fileId, const std::string& user,
                                                          const std::string& keyWord, int32_t page, int32_t rows);
  void setParamListWithUserIDPageNumPageSizeType(const std::string& user, int32_t page, int32_t rows, int32_t type);
  void setParamListWithUserIDKeyWordPageNumPageSizeType(const std::string& user, const std::string& keyWord,
                                                        int32_t page, int32_t rows, int32_t type);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  void deleteShareDocumentWithUserInfoDocumentIdType(const std::string& user, const std::string& documentId,
                                                     int32_t type);
  void addShareDocumentWithUserInfoFileIDDocumentIdType(const std::string& user, const std::string& fileId,
                                                        const std::string& documentId, int32_t type);
  // Queues the download; false when one of that address is queued already.
  bool addDownloadTaskAndDocumentNameWithFileInfoCell(const std::string& url, const std::string& name,
                                                      std::shared_ptr<networks::DownloadCell> cell);
  void addDownloadTaskAndDocumentNameWithFileInfoCellWithNoStatus(const std::string& url, const std::string& name,
                                                                  std::shared_ptr<networks::DownloadCell> cell,
                                                                  bool noStatus);
  void addDownloadTaskWithUserIdAndDocuemntIDAndDocumentNameWithFileInfoCell(
      const std::string& url, const std::string& user, const std::string& documentId, const std::string& name,
      std::shared_ptr<networks::DownloadCell> cell);

  void nextTaskDownloadData(DownloadTask* task, const std::string& data) override;
  void downloadFailed(DownloadTask* task) override;

  int32_t documentType = 0;
  std::vector<std::shared_ptr<DownloadTask>> taskArray;
  std::vector<std::string> documentNameArray;
  DownloadManager* shareDM = nullptr;
  bool status = false;
  int32_t shareType = 3;
  bool shareSuccess = false;

 private:
  void sendPage(const networks::Arg& page, const networks::Arg& rows);
  void startNext();
};

class FileDocumentDataProvider : public PortalDataProvider {
 public:
  FileDocumentDataProvider();
  std::string entityName() const override { return "FileDocumentEntity"; }
  double expiredTime() const override { return 600.0; }
  void setParamListWithUserIdPageNumPageSize(const std::string& user, int32_t page, int32_t rows);
  void setParamListWithUserIdUnitCodeKeyWordPageNumPageSize(const std::string& user, const std::string& unitCode,
                                                            const std::string& keyWord, int32_t page, int32_t rows);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  // The folders come as one list: a load-more asks the server nothing and
  // ends at once with the folders held, so the list's footer stops.
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class UploadDocumentDataProvider : public PortalDataProvider {
 public:
  UploadDocumentDataProvider();
  // The one instance, made with the delegate of the first call.
  static std::shared_ptr<UploadDocumentDataProvider> instanceUploadWithDelegate(DataProviderDelegate* delegate);
  static void releaseInstance();

  std::string entityName() const override { return "DocumentEntity"; }
  double expiredTime() const override { return 3600.0; }
  void setParamListWithUserIdUserChineseNameFileDocumentIDTitleContentPossessorTypeDocumentDic(
      const std::string& user, const std::optional<std::string>& sharerName, const std::string& fileId,
      const std::string& title, const std::string& content, const std::string& possessorType,
      const nlohmann::json& document);
  void setParamListWithUserIdFileDocumentIDTitleContentPossessorTypeDocumentDic(
      const std::string& user, const std::string& fileId, const std::string& title, const std::string& content,
      const std::string& possessorType, const nlohmann::json& document);
  void setParamListWithUserIdDocumentID(const std::string& user, const std::string& documentId);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  // Failures take the base paths (reported, not left hanging at
  // "refreshing"); a failed upload leaves the zip where it was.

  std::string apiType;
  std::string zipPath;
  nlohmann::json documentID;
  std::shared_ptr<PortalApi> uploadApi, detailApi;
};
