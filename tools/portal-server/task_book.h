// The task side of the test portal that keeps state: new tasks
// ("taskInsert.do", and "taskInsertAddFile.do" whose file part "filename"
// must be a zip archive holding "document.json"), which later boards
// ("getTodoListForTaskAll.do", page 1) show first; and task attachment
// uploads ("addTaskAccessory.do", file part "document"), each answered with
// the address the archive is then served at. A project record's tasks may
// name only attachment addresses this server gave out. A created task's
// details ("getTaskInfo.do") are answered from what was created.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace portalserver {

class TaskBook {
 public:
  // A file part of a request: its file name and bytes.
  struct FilePart {
    std::string fileName;
    std::string bytes;
  };
  // The answer to one request of these paths (nothing for any other path).
  // An uploaded archive is put into servedFiles under the path it is then
  // served at; the fixtures name the projects a task may belong to.
  std::optional<nlohmann::json> answer(const std::string& path, const std::multimap<std::string, std::string>& params,
                                       const std::map<std::string, FilePart>& parts, const std::string& baseUrl,
                                       int64_t nowMillis, const nlohmann::json& fixtures,
                                       std::map<std::string, std::string>& servedFiles);
  // Adds the created tasks to a board answer.
  void addCreated(nlohmann::json& board, const std::multimap<std::string, std::string>& params) const;
  // A refusal for a project record whose tasks name an attachment that was
  // never uploaded here (a device's own path, say); nothing when sound.
  std::optional<nlohmann::json> refuseProjectTasks(const std::multimap<std::string, std::string>& params,
                                                   const std::string& baseUrl) const;

 private:
  // The details ("getTaskInfo.do") of a task created here; nothing for another.
  std::optional<nlohmann::json> details(const std::string& id) const;
  std::vector<nlohmann::json> tasks_;  // board rows, oldest first
  std::set<std::string> accessories_;  // paths given out
  int nextTask_ = 1;
  int nextAccessory_ = 1;
};

}  // namespace portalserver
