/*
 * Binds page class names to the project module's controllers in the shell's registry. One function
 * holds the full list; installTaskPages runs it directly and also leaves it with the shell as an
 * installer, so both routes register the same pages.
 */
#include "office/tasks/task_pages.h"

#include "office/documents/doument_list_view_controller.h"
#include "office/documents/my_documents_view_controller.h"
#include "office/documents/select_document_list_view_controller.h"
#include "office/tasks/detail_task_view_controller.h"
#include "office/tasks/new_task_view_controller.h"
#include "office/tasks/select_member_view_controller.h"
#include "office/tasks/task_tab_view_controller.h"
#include "office/tasks/task_view_controller.h"
#include "shell/page_registry.h"

namespace office {

namespace {
void registerTaskPages() {
  // The string is the key under which the registry files the page, so renaming a class must not
  // silently change it.
  shell::registerPageClass("TaskTabViewController", shell::pageClassOf<TaskTabViewController>());
  shell::registerPageClass("TaskViewController", shell::pageClassOf<TaskViewController>());
  shell::registerPageClass("DetailTaskViewController", shell::pageClassOf<DetailTaskViewController>());
  shell::registerPageClass("NewTaskViewController", shell::pageClassOf<NewTaskViewController>());
  shell::registerPageClass("SelectMemberViewController", shell::pageClassOf<SelectMemberViewController>());
  shell::registerPageClass("DoumentListViewController", shell::pageClassOf<DoumentListViewController>());
  shell::registerPageClass("SelectDocumentListViewController", shell::pageClassOf<SelectDocumentListViewController>());
  shell::registerPageClass("MyDocumentsViewController", shell::pageClassOf<MyDocumentsViewController>());
}
}  // namespace

void installTaskPages() {
  // Repeated calls register the names again but add the installer a single time.
  static bool added = false;
  if (!added) {
    shell::addPageInstaller(&registerTaskPages);
    added = true;
  }
  registerTaskPages();
}

}  // namespace office
