/*
 * Builds the record for one share and looks up the fixed words for a share type. Construction sets
 * the picture through the same method as a later edit by the user, so both paths keep the status
 * and the description equal.
 */
#include "hybrid/share/sorvane_share_data.h"

namespace hybrid::share {

SorvaneShareData::SorvaneShareData(const std::string& imageUrlIn, std::shared_ptr<const platform::ui::Image> imageIn,
                                   const std::string& titleIn, const std::string& urlIn, nlohmann::json extra)
    : title(titleIn), imageUrl(imageUrlIn), url(urlIn) {
  // A value that is not an object is replaced by an empty one, so extraInfo starts as an object.
  extraInfo = extra.is_object() ? std::move(extra) : nlohmann::json::object();
  // des is still empty here, so this call only sets the picture.
  modifyInfoWithMsgImage(des, std::move(imageIn));
}

std::shared_ptr<SorvaneShareData> SorvaneShareData::shareDataWithImageUrlImageTitleUrl(
    const std::string& imageUrl, std::shared_ptr<const platform::ui::Image> image, const std::string& title,
    const std::string& url) {
  return std::make_shared<SorvaneShareData>(imageUrl, std::move(image), title, url, nlohmann::json::object());
}

void SorvaneShareData::modifyInfoWithMsgImage(const std::string& msg,
                                              std::shared_ptr<const platform::ui::Image> newImage) {
  image = std::move(newImage);
  // The text replaces the last one: "a" and then "b" leaves "b,".
  weiboStatus = msg.empty() ? std::string() : msg + ",";
  des = weiboStatus;
}

void SorvaneShareData::updateURLWithShareType(int shareType) {
  if (haveUpdateURL) return;
  url += "-t" + channelWordForShareType(shareType);
  haveUpdateURL = true;
}

std::string SorvaneShareData::debugDescription() const {
  return "title: " + title + "\ndes: " + des + "\nimageUrl: " + imageUrl + "\nurl: " + url +
         "\nweiboStatus: " + weiboStatus;
}

std::string inputTitleForShareType(int shareType) {
  switch (shareType) {
    case kShareTypeTimeline:
      return "分享至朋友圈";
    case kShareTypeWeChat:
      return "分享至微信";
    case kShareTypeQQ:
      return "分享至QQ";
    case kShareTypeSinaWeibo:
      return "分享至新浪微博";
    default:
      return "";
  }
}

std::string channelWordForShareType(int shareType) {
  switch (shareType) {
    case kShareTypeTimeline:
      return "pengyouquan";
    case kShareTypeWeChat:
      return "weixin";
    case kShareTypeQQ:
      return "qq";
    case kShareTypeSinaWeibo:
      return "weibo";
    default:
      return "";
  }
}

}  // namespace hybrid::share
