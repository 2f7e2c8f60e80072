// One file fetched to a place on the device: the bytes are written whole
// (a stale file of the same name is replaced) or not at all. The address
// must pass the portal's link policy. The fetch keeps itself alive until
// it ends; cancel() ends it without the completion.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class DownloadApi;

namespace office {

class FileFetch {
 public:
  enum class Outcome { Saved, Refused, Failed };
  using Done = std::function<void(Outcome)>;
  using Progress = std::function<void(float)>;

  // nullptr (and no completion) when the address is refused: the caller
  // says so.
  static std::shared_ptr<FileFetch> start(const std::string& url, const std::filesystem::path& destination, Done done,
                                          Progress progress = {});
  // True when the portal's link policy lets the application load it.
  static bool allowed(const std::string& url);
  void cancel();
  virtual ~FileFetch();

 private:
  struct Receiver;
  FileFetch() = default;
  std::shared_ptr<Receiver> receiver_;
  std::shared_ptr<DownloadApi> api_;
};

// <Documents>/zip/<safe name>: where task attachments live on the device.
std::filesystem::path attachmentPath(const std::string& name);

}  // namespace office
