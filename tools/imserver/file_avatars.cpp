// Avatars of the file service: whatever bytes a test sets, good picture or
// not, served under the employee id.
#include <cstdlib>

#include "imserver/file_service.h"

namespace imserver {

// A later call for the same employee replaces the earlier picture.
void FileService::setAvatar(uint32_t empId, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  avatars_[empId] = std::move(bytes);
}

size_t FileService::avatarRequests(uint32_t empId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looks up without inserting, so an employee never asked for reads 0 and gets no entry.
  auto it = avatar_requests_.find(empId);
  return it == avatar_requests_.end() ? 0 : it->second;
}

std::optional<std::string> FileService::avatarOf(uint32_t empId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = avatars_.find(empId);
  if (it == avatars_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> FileService::takeAvatar(const std::string& dstid) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(dstid.c_str(), &end, 10);
  // Text with a tail, such as "12a" where end stops at the a, returns here before it is counted.
  if (dstid.empty() || *end != '\0') return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted before the lookup, so a request for an employee without a picture still shows in
  // avatarRequests.
  ++avatar_requests_[static_cast<uint32_t>(id)];
  auto it = avatars_.find(static_cast<uint32_t>(id));
  if (it == avatars_.end()) return std::nullopt;
  return it->second;
}

}  // namespace imserver
