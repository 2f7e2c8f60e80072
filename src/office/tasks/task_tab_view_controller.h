// The project module: the tab shell's four tabs (the task board, the
// project list, the document list and the member tab), each child made once
// by its router name and kept while another shows; the children's own pages
// go onto the module's navigation stack.
#pragma once

#include <memory>
#include <string>

#include "shell/qz_tab_bar_view_controller.h"

class TaskTabViewController : public QZTabBarViewController {
 public:
  TaskTabViewController(const std::string& url, const shell::Query& query) : QZTabBarViewController(url, query) {}
  void loadViewControllers() override;
  void loadTabItems() override;

 private:
  // A page of the router by class name; a stand-in page when the router
  // makes none, so that no tab is ever empty.
  std::shared_ptr<SDKViewController> makeTab(const std::string& name);
};
