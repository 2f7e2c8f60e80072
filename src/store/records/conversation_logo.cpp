// The merged group logo of a conversation: drawn by the IM's logo helpers,
// written into the per-user logo folder.
#include <vector>

#include "platform/ui/image.h"
#include "store/records/conversation.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/merged_logo.h"

void Conversation::mergedImageOfConv(const Conversation& conv) {
  platform::ui::ImagePtr logo;
  {
    std::string backgroundPath = StringUtil::getResPathAndType("big_group_logo_bg", "png");
    auto background = backgroundPath.empty() ? nullptr : platform::ui::Image::fromFile(backgroundPath);
    std::vector<platform::ui::ImagePtr> members;
    if (conv.groupLogoEmpArray) {
      for (const auto& emp : *conv.groupLogoEmpArray) members.push_back(emp ? emp->logoImage() : nullptr);
    }
    logo = util::ui::drawMergedLogo(background, members);
  }
  if (!logo) {
    LogUtil::debug("mergedImageOfConv 生成群组头像失败");
    return;
  }
  std::string name = StringUtil::getDetailMergedGroupLogoName(conv.conv_id.get());
  if (name.empty()) {
    LogUtil::debug("mergedImageOfConv 生成群组头像失败,群组id为空");
    return;
  }
  // Before the directory knows any member (a group read before the first
  // sync) there is nothing to draw; a file of the bare background would be
  // shown for good, so none is written and a later conversion draws it.
  if (!conv.groupLogoEmpArray || conv.groupLogoEmpArray->empty()) {
    LogUtil::debug("mergedImageOfConv 生成群组头像失败,没有成员 " + conv.conv_id.get());
    return;
  }
  std::string path = StringUtil::getMergedGroupLogoPathWithName(name);
  if (util::ui::writeMergedLogo(logo, name, path) == util::ui::MergedLogoWrite::Written) {
    LogUtil::debug("mergedImageOfConv 已生成 " + conv.conv_title.get() + " 群组的头像");
  } else {
    LogUtil::debug("mergedImageOfConv 保存群组头像失败 " + path);
  }
}
