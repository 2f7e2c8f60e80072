#include "office/office_pages.h"

#include "office/office_oa_aprove_view_controller.h"
#include "office/service_detail_view_controller.h"
#include "office/service_view_controller.h"
#include "shell/page_registry.h"

namespace office {

void installOfficePages() {
  shell::registerPageClass("OfficeOAAproveViewController", shell::pageClassOf<OfficeOAAproveViewController>());
  shell::registerPageClass("ServiceViewController", shell::pageClassOf<ServiceViewController>());
  shell::registerPageClass("ServiceDetailViewController", shell::pageClassOf<ServiceDetailViewController>());
}

}  // namespace office
