/*
 * Ties page names to controller classes in the shell's page registry, so that a page can be made
 * from a name in an address without the caller knowing its class. One function does the work: it
 * enters the pages of the office module itself, then lets the meeting module enter its own in
 * three groups. Nothing is built here; only the classes are handed over, and each page is made
 * later, when its name is asked for.
 */
#include "office/office_pages.h"

#include "office/clear_cache_view_controller.h"
#include "office/feedback_view_controller.h"
#include "office/language_view_controller.h"
#include "office/meeting/home_pages.h"
#include "office/meeting/room_pages.h"
#include "office/meeting/search_pages.h"
#include "office/my_feedback_view_controller.h"
#include "office/office_me_modify_info_view_controller.h"
#include "office/office_me_view_controller.h"
#include "office/office_oa_aprove_view_controller.h"
#include "office/out_service_view_controller.h"
#include "office/person_information_view_controller.h"
#include "office/service_detail_view_controller.h"
#include "office/service_introduce_view_controller.h"
#include "office/service_view_controller.h"
#include "office/setting_view_controller.h"
#include "shell/page_registry.h"

namespace office {

// The string is the key and the template argument is the class behind it. The compiler checks the
// class but not the string, so a renamed class still compiles while addresses that use the old
// name depend on the string staying as it is. A new page needs both its header above and a line
// here.
void installOfficePages() {
  shell::registerPageClass("FeedbackViewController", shell::pageClassOf<FeedbackViewController>());
  shell::registerPageClass("ServiceFeedbackViewController", shell::pageClassOf<ServiceFeedbackViewController>());
  shell::registerPageClass("MyFeedbackViewController", shell::pageClassOf<MyFeedbackViewController>());
  shell::registerPageClass("OfficeMeModifyInfoViewController", shell::pageClassOf<OfficeMeModifyInfoViewController>());
  shell::registerPageClass("PersonInformationViewController", shell::pageClassOf<PersonInformationViewController>());
  shell::registerPageClass("OfficeMeViewController", shell::pageClassOf<OfficeMeViewController>());
  shell::registerPageClass("SettingViewController", shell::pageClassOf<SettingViewController>());
  shell::registerPageClass("ClearCacheViewController", shell::pageClassOf<ClearCacheViewController>());
  shell::registerPageClass("LanguageViewController", shell::pageClassOf<LanguageViewController>());
  shell::registerPageClass("OfficeOAAproveViewController", shell::pageClassOf<OfficeOAAproveViewController>());
  shell::registerPageClass("ServiceViewController", shell::pageClassOf<ServiceViewController>());
  shell::registerPageClass("ServiceDetailViewController", shell::pageClassOf<ServiceDetailViewController>());
  shell::registerPageClass("ServiceIntroduceViewController", shell::pageClassOf<ServiceIntroduceViewController>());
  shell::registerPageClass("OutServiceViewController", shell::pageClassOf<OutServiceViewController>());
  // The meeting pages keep their names in their own module; these calls only have to run in the
  // same installation step.
  meeting::registerHomePages();
  meeting::registerRoomPages();
  meeting::registerSearchPages();
}

}  // namespace office
