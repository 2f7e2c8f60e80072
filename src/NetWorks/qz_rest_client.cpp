/*
 * Runs server calls: execute puts a descriptor in the running list, builds a GET, POST or download
 * request from it and starts that request. The request's callbacks reach the descriptor through
 * its RequestHandle, which parses the body, calls the descriptor back and takes it out of the
 * list. The list holds shared ownership while a call runs, whereas callbacks hold weak references,
 * so a late answer to a vanished descriptor does nothing. A finished GET also answers the other
 * listed GETs with the same URL.
 */
#include "NetWorks/qz_rest_client.h"

#include <algorithm>
#include <mutex>

#include "NetWorks/cookie_wrapper.h"
#include "NetWorks/file_names.h"
#include "NetWorks/http/download_cache.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/networks_tunables.h"
#include "NetWorks/portal_context.h"
#include "NetWorks/server_info.h"
#include "Utils/string_helpers.h"
#include "platform/checked_numbers.h"

namespace {

// Guards the creation and release of the instance, not the running list inside it.
std::mutex g_rest_client_mutex;
std::unique_ptr<QZRestClient>& restClientSlot() {
  static std::unique_ptr<QZRestClient> instance;
  return instance;
}

// Escapes what may not stand in a URL, keeping the reserved characters.
std::string escapeIllegalUrlCharacters(const std::string& url) {
  return utils::percentEncodeExcept(url, "-._~:/?#[]@!$&'()*+,;=%");
}

// The descriptor owns the request, so the callbacks capture its handle weakly; a strong capture
// could close a cycle and keep both alive. If the handle is gone when the request ends, the result
// is dropped.
std::shared_ptr<networks::HttpRequest> makeRequest(const std::shared_ptr<ServerApi>& api,
                                                   std::string url,
                                                   networks::HttpRequest::Method method) {
  auto request = std::make_shared<networks::HttpRequest>(std::move(url), method);
  request->tag = api->tag();
  request->timeoutSeconds = api->timeout();
  std::weak_ptr<RequestHandle> handle = api->handle;
  request->onFinished = [handle](networks::HttpRequest& r) {
    if (auto h = handle.lock()) h->requestFinished(r);
  };
  request->onFailed = [handle](networks::HttpRequest& r) {
    if (auto h = handle.lock()) h->requestFailed(r);
  };
  return request;
}

// The descriptor gets its chance to adjust the request first, and then the cookies are set. The
// request is stored in the descriptor before it starts, so that another GET finishing early can
// find and cancel it.
void startRequest(const std::shared_ptr<ServerApi>& api,
                  const std::shared_ptr<networks::HttpRequest>& request) {
  api->handleRequest(*request);
  QZRestClient::setRequestCookieWithApi(*request, *api);
  api->request = request;
  networks::HttpQueue::shared().start(request);
}

}  // namespace

QZRestClient::QZRestClient() {
  networks::HttpQueue::shared().setMaxConcurrentOperationCount(networks::kHttpQueueWidth);
}

// Creates the instance on first use, and again after releaseInstance. A reference obtained earlier
// must not be used past a release, which destroys the object.
QZRestClient& QZRestClient::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_rest_client_mutex);
  auto& slot = restClientSlot();
  if (!slot) slot.reset(new QZRestClient());
  return *slot;
}

void QZRestClient::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_rest_client_mutex);
  restClientSlot().reset();
}

// Compares by address, takes out repeated entries of the same descriptor and does nothing when
// there is none. The list may be the last owner, so a caller that still needs the descriptor must
// hold its own shared_ptr.
void QZRestClient::remove(const ServerApi* api) {
  allApis.erase(std::remove_if(allApis.begin(), allApis.end(),
                               [api](const std::shared_ptr<ServerApi>& a) { return a.get() == api; }),
                allApis.end());
}

void QZRestClient::execute(const std::shared_ptr<ServerApi>& api) {
  if (!api) return;
  // Listed before dispatch, so the descriptor has an owner and can be found by the time its
  // request ends.
  sharedInstance().allApis.push_back(api);
  switch (api->accessType()) {
    case 0: executeGetRequestWithApi(api); break;
    case 1: executePostRequestWithApi(api); break;
    case 2: executeDownloadRequestWithApi(api); break;
    default:
      // No request goes out for an unknown kind, so none would ever end and
      // take the descriptor back out of the running list.
      sharedInstance().remove(api.get());
      break;
  }
}

void QZRestClient::executeGetRequestWithApi(const std::shared_ptr<ServerApi>& api) {
  startRequest(api, makeRequest(api, api->fullUrl(), networks::HttpRequest::Method::Get));
}

void QZRestClient::executePostRequestWithApi(const std::shared_ptr<ServerApi>& api) {
  // The URL is just the prefix, since the parameters travel as form parts in the body.
  auto request = makeRequest(api, escapeIllegalUrlCharacters(api->fullUrlPrefix()),
                             networks::HttpRequest::Method::Post);
  for (const auto& [key, value] : api->params()) {
    networks::FormPart part;
    part.name = key;
    if (const auto* text = std::get_if<std::string>(&value)) {
      part.value = *text;
    } else if (const auto* bytes = std::get_if<networks::Bytes>(&value)) {
      // Raw bytes carry no name of their own, so a fixed file name and a generic content type are
      // filled in.
      part.kind = networks::FormPart::Kind::Data;
      part.value.assign(bytes->begin(), bytes->end());
      part.fileName = "file";
      part.contentType = "application/octet-stream";
    } else if (const auto* file = std::get_if<networks::FileParam>(&value)) {
      part.kind = networks::FormPart::Kind::File;
      // Just the path goes into the form; the file is not read here. The name sent along is the
      // caller's upload_name after safeFileName, not the name on disk.
      part.filePath = file->filePath;
      part.fileName = networks::safeFileName(file->upload_name);
      part.contentType = "zip";
    }
    request->form.push_back(std::move(part));
  }
  startRequest(api, request);
}

void QZRestClient::executeDownloadRequestWithApi(const std::shared_ptr<ServerApi>& api) {
  auto request = makeRequest(api, api->fullUrl(), networks::HttpRequest::Method::Get);
  request->reportProgress = true;
  request->kind = util::FetchKind::kDocument;
  std::weak_ptr<RequestHandle> handle = api->handle;
  request->onProgress = [handle](float p) {
    if (auto h = handle.lock()) h->setProgress(p);
  };
  // The download cache applies only with a cachePath (the portal has none)
  // and to descriptors that allow it.
  ServerInfo* info = api->serverInfo();
  const std::string cacheFolder = info ? info->cachePath() : std::string();
  if (cacheFolder.empty() || !api->useCache) {
    startRequest(api, request);
    return;
  }
  // The same preparation as in startRequest, in the same order, but the cache starts the request
  // instead of the queue. A change to these steps there is needed here as well.
  api->handleRequest(*request);
  setRequestCookieWithApi(*request, *api);
  api->request = request;
  networks::startCachedDownload(cacheFolder, request);
}

// Sets the cookie header by the descriptor's cookie type. False means that type 1 found no cookie
// record; the other paths return true, even where no header was set, as with a missing server info
// or an unlisted type.
bool QZRestClient::setRequestCookieWithApi(networks::HttpRequest& request, ServerApi& api) {
  ServerInfo* info = api.serverInfo();
  if (!info) return true;
  switch (api.cookieType()) {
    case 1: {
      auto* qz = dynamic_cast<ServerQZInfo*>(info);
      nlohmann::json cookies = info->userCookies();
      if (!cookies.is_array() || cookies.empty()) return false;
      if (!cookies[0].is_object()) return true;
      // Works on a copy, which cookiesForUrl may complete; the copy is written back below when the
      // server info is a ServerQZInfo.
      nlohmann::json record = cookies[0];
      std::vector<networks::Cookie> built = CookieWrapper::sharedInstance().cookiesForUrl(record, request.url);
      // Keep a login name filled in by the wrapper in the record in memory.
      if (qz) {
        nlohmann::json& live = networks::PortalContext::current().cookies();
        if (live.is_array() && !live.empty()) live[0] = record;
      }
      request.cookieHeader = networks::cookieHeader(built);
      return true;
    }
    case 3: {
      nlohmann::json custom = info->customCookies();
      std::string header;
      if (custom.is_array()) {
        // Joins the text entries and skips the rest: ["a=1", 5, "b=2"] gives "a=1; b=2". Testing
        // for an empty header keeps a separator from coming first.
        for (const auto& c : custom) {
          if (!c.is_string()) continue;
          if (!header.empty()) header += "; ";
          header += c.get<std::string>();
        }
      }
      request.cookieHeader = header;
      return true;
    }
    default:
      return true;
  }
}

void RequestHandle::requestFinished(networks::HttpRequest& request) { finishWithBody(request.responseBody); }

// The object is turned back into text so that it takes the same parsing and callback path as a
// network body.
void RequestHandle::requestFinishedWithObject(const nlohmann::json& object) {
  finishWithBody(platform::dumpReplacing(object));
}

void RequestHandle::requestFailedWithError(const networks::RequestError& error) {
  std::shared_ptr<ServerApi> a = api.lock();
  if (!a) return;
  // A cancellation is not reported to the descriptor, but it still leaves the running list below.
  if (error.code != networks::kRequestCancelledErrorType) a->callBackFailed(error);
  QZRestClient::sharedInstance().remove(a.get());
}

void RequestHandle::finishWithBody(const std::string& rawBody) {
  // This strong reference keeps the descriptor alive to the end of the function, even after it has
  // been removed from the list.
  std::shared_ptr<ServerApi> a = api.lock();
  if (!a) return;
  std::string body = rawBody;
  // Newlines are stripped from a copy for the parser; rawBody stays untouched because a download
  // needs its exact bytes.
  body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
  std::optional<nlohmann::json> dic;
  switch (a->resultFormat()) {
    case 0: dic = a->dictionaryWithJsonString(body); break;
    case 1: dic = a->dictionaryWithXmlString(body); break;
    default: dic = ServerApi::dictionaryInvalidFormat(); break;
  }
  // A download delivers its bytes under "responsedata", whatever the parser made of them; if it
  // gave nothing, an empty object is created to hold them.
  if (a->accessType() == 2) {
    if (!dic) dic = nlohmann::json::object();
    (*dic)["responsedata"] = nlohmann::json::binary(std::vector<uint8_t>(rawBody.begin(), rawBody.end()));
  }
  a->callBackFinishedWithDictionary(dic);
  // For a GET the fan-out also removes the descriptor itself; other kinds are removed directly.
  if (a->accessType() == 0) {
    resetOtherApiByCompletedApiDic(a, dic);
  } else {
    QZRestClient::sharedInstance().remove(a.get());
  }
}

void RequestHandle::requestFailed(networks::HttpRequest& request) {
  std::shared_ptr<ServerApi> a = api.lock();
  if (!a) return;
  // Without an error object there is nothing to report, so the descriptor is removed with no
  // callback, as after a cancellation.
  if (!request.isCancelled() && request.error) a->callBackFailed(*request.error);
  QZRestClient::sharedInstance().remove(a.get());
}

void RequestHandle::setProgress(float progress) {
  if (std::shared_ptr<ServerApi> a = api.lock()) a->callDownloadProcess(progress);
}

// Ends the completed GET and the GETs waiting on an equal URL. With A and B on one URL and C on
// another, A's answer is also given to B, both leave the list, and C runs on. The completed
// descriptor passes through the loop too, but is not called back a second time.
void RequestHandle::resetOtherApiByCompletedApiDic(const std::shared_ptr<ServerApi>& completed,
                                                   const std::optional<nlohmann::json>& dic) {
  const std::string url = completed->fullUrl();
  // Iterates over a copy, because remove changes allApis during the loop and a callback may do so
  // as well. The copied pointers also keep the descriptors alive until the loop ends.
  std::vector<std::shared_ptr<ServerApi>> snapshot = QZRestClient::sharedInstance().allApis;
  for (const std::shared_ptr<ServerApi>& other : snapshot) {
    // Only GETs share: a POST or a download with an equal URL is a different
    // call and gets its own answer.
    if (other != completed && (other->accessType() != 0 || other->fullUrl() != url)) continue;
    if (other != completed && other->request) {
      // Its own request ends silently; the worker may still be filling it, so
      // the shared answer must not read from it.
      other->request->cancel();
      other->request->clearDelegates();
      other->request.reset();
    }
    if (other != completed) other->callBackFinishedWithDictionary(dic);
    // Released after the callback above, which may still need it. The descriptor is finished from
    // here on.
    other->delegate.reset();
    // Cuts the way back from the request: a callback that still arrives finds no descriptor in
    // api.lock() and returns.
    if (other->handle) other->handle->api.reset();
    QZRestClient::sharedInstance().remove(other.get());
  }
}
