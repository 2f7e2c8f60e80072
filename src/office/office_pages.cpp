#include "office/office_pages.h"

#include "office/service_view_controller.h"
#include "shell/page_registry.h"

namespace office {

void installOfficePages() {
  shell::registerPageClass("ServiceViewController", shell::pageClassOf<ServiceViewController>());
}

}  // namespace office
