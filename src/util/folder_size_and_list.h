// Measures and clears the user's receive folder: pictures (".png") and other
// files, each class summed into the stored settings "pic_storage" and
// "file_storage"; picture thumbnails ("small…png") and voice clips (".amr")
// are never counted nor deleted. Only the folder's direct entries count.
// It sits with the IM utilities: the session measures with it at each login
// and clears with it for the portal's cache page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class folderSizeAndList {
 public:
  // The receive folder's entry names; nothing when it cannot be read. The
  // argument is not used (the folder is always the receive folder).
  std::optional<std::vector<std::string>> getFileList(const std::string& unused);
  // 0 when nothing is at the path.
  int64_t fileSizeAtPath(const std::string& path);
  // The sum of both totals, which it stores.
  int64_t getALLFileSizeLong(const std::string& unused);
  // Deletes the chosen classes; errors leave the file and go on.
  static void clearStorage(bool pictures, bool files);
};
