#include "Conv/list/conversation_logo.h"

#include <string>

#include "Conv/list/app_util.h"
#include "Conv/list/ps_util.h"
#include "platform/ui/image.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "store/side/side_records.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/ImageUtil.h"

using namespace platform::ui;

namespace {

constexpr double kLogoSidePoints = 48;

ConversationLogo::PersonLogo& personLogo() {
  static ConversationLogo::PersonLogo person;
  return person;
}

ImagePtr resource(const char* name) { return Image::pictureNamed(name, {kLogoSidePoints, kLogoSidePoints}); }

bool hidesState(const Emp& emp) { return emp.permission && emp.permission->hideState(); }

void setPortrait(ImageView& view, const Emp& emp) {
  if (personLogo().portraitWithPresence) {
    personLogo().portraitWithPresence(view, emp);
  } else {
    AvatarEmp avatar;
    avatar.emp_id = emp.emp_id();
    avatar.emp_logo = emp.emp_logo();
    avatar.emp_sex = emp.emp_sex;
    avatar.hideState = hidesState(emp);
    view.image = ImageUtil::getEmpLogo(avatar);
  }
  if (hidesState(emp)) LogUtil::debug("设置了状态隐藏");
}

ImagePtr mergedLogo(const Conversation& conv) {
  const std::string name = StringUtil::getDetailMergedGroupLogoName(conv.conv_id.get());
  return name.empty() ? nullptr : Image::fromFile(StringUtil::getMergedGroupLogoPathWithName(name));
}

}  // namespace

void ConversationLogo::installPersonLogo(PersonLogo person) {
  if (person.listAvatar) personLogo().listAvatar = std::move(person.listAvatar);
  if (person.portraitWithPresence) personLogo().portraitWithPresence = std::move(person.portraitWithPresence);
}

std::shared_ptr<ImageView> ConversationLogo::getUserLogoView() {
  if (personLogo().listAvatar) return personLogo().listAvatar();
  auto view = std::make_shared<ImageView>(Rect(0, 0, kLogoSidePoints, kLogoSidePoints));
  view->contentMode = ContentMode::ScaleAspectFit;
  return view;
}

void ConversationLogo::setUserLogoViewAndEmp(ImageView& view, const Emp& emp) {
  for (int tag = kFirstBadgeTag; tag <= kLastBadgeTag; ++tag) {
    if (View* badge = view.viewWithTag(tag)) badge->hidden = true;
  }
  setPortrait(view, emp);
}

void ConversationLogo::setUserLogoViewAndConversation(ImageView& view, const Conversation& conv) {
  for (int tag = kFirstBadgeTag; tag <= kLastBadgeTag; ++tag) {
    if (View* badge = view.viewWithTag(tag)) badge->hidden = true;
  }
  ImagePtr image;
  if (conv.recordType == 1) {
    image = resource("flt_group_logo");
  } else if (conv.recordType == 0) {
    switch (conv.conv_type.get()) {
      case 0:
      case 8: {
        // Without a directory record the default picture and the badge of
        // an empty record.
        const auto emp = conv.emp.get();
        setPortrait(view, emp ? *emp : Emp());
        return;
      }
      case 1:
        image = conv.displayMergeLogo ? mergedLogo(conv) : resource("Group_ios");
        break;
      case 9:
        image = resource("flt_group_logo");
        break;
      case 2:
        if (conv.serviceModel) image = PSUtil::getServiceLogo(*std::static_pointer_cast<ServiceModel>(conv.serviceModel));
        break;
      case 3:
        image = resource("gongzonghao");
        break;
      case 4:
        if (conv.appModel) image = APPUtil::getAPPLogo(*std::static_pointer_cast<APPListModel>(conv.appModel));
        break;
      case 5:
        image = resource("broadcast");
        break;
      case 6:
        image = resource("imNotice");
        break;
      default:
        image = resource("Group_ios");
        break;
    }
  }
  if (image) view.image = image;
}
