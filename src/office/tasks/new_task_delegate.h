// What the task form tells the page that opened it.
#pragma once

#include <string>

class NewTaskViewController;

// Both operations are optional.
class NewTaskViewControllerDelegate {
 public:
  virtual ~NewTaskViewControllerDelegate() = default;
  // The server created the task and the user closed the success alert.
  virtual void newTaskSucceed(NewTaskViewController&) {}
  // Mode 1: the task information object as JSON text. Answers whether the
  // delegate takes tasks this way; the form closes only when it does.
  virtual bool addNewTaskSucceedTaskInfo(NewTaskViewController&, const std::string& /*taskInfo*/) { return false; }
};

