// The portal's fixed working folders under the documents folder, each made
// on first use.
#pragma once

#include <string>

class PathManager {
 public:
  static PathManager& shareManager();
  std::string multipleImagePath();
  std::string barcodeImagePath();
  std::string databaseImagePath();
  std::string recordVideoPath();
};
