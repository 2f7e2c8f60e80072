/*
 * Ties seven page names to their controller classes in the shell's page registry, so that a page
 * can be looked up by its name without the caller including the controller's header.
 */
#include "office/projects/project_pages.h"

#include "office/projects/edit_project_view_controller.h"
#include "office/projects/member_view_controller.h"
#include "office/projects/new_project_view_controller.h"
#include "office/projects/project_details_view_controller.h"
#include "office/projects/project_pickers.h"
#include "office/projects/project_view_controller.h"
#include "shell/page_registry.h"

namespace office {

// Each string is tied to its class only here. Renaming a class does not rename its page, and
// changing a string breaks every place that opens the page by it.
void registerProjectPages() {
  shell::registerPageClass("ProjectViewController", shell::pageClassOf<ProjectViewController>());
  shell::registerPageClass("MemberViewController", shell::pageClassOf<MemberViewController>());
  shell::registerPageClass("NewProjectViewController", shell::pageClassOf<NewProjectViewController>());
  shell::registerPageClass("EditProjectViewController", shell::pageClassOf<EditProjectViewController>());
  shell::registerPageClass("ProjectViewBelongToController", shell::pageClassOf<ProjectViewBelongToController>());
  shell::registerPageClass("SelectFixationProjectViewController",
                           shell::pageClassOf<SelectFixationProjectViewController>());
  shell::registerPageClass("ProjectDetailsViewController", shell::pageClassOf<ProjectDetailsViewController>());
}

}  // namespace office
