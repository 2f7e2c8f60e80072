// The shares of the sign-in manager: by service type, and the share flow's
// targets with each service's text limits and WeChat's thumbnail rule.
#include "hybrid/share/sorvane_oauth_utils.h"

#include <string_view>

#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "hybrid/share/share_limits.h"
#include "platform/ui/image.h"

namespace hybrid::share {
namespace {
// What stands in an address unescaped: the reserved characters and "%".
constexpr std::string_view kAddressCharacters = "-._~:/?#[]@!$&'()*+,;=%";

// A null image and a failed encoding both give empty data, so callers can pass their image pointer
// without a check.
std::string pngOf(const platform::ui::Image* image) {
  if (!image) return {};
  return image->pngData().value_or("");
}

}  // namespace

// The png must be the encoding of the same image. Data of exactly the maximum size still passes
// unchanged; one byte more and the image itself is rescaled and encoded anew.
std::string weChatThumbData(const platform::ui::Image& image, std::string png) {
  if (png.size() <= ShareLimits::kWeChatThumbMaxBytes) return png;
  auto small = QZUtils::rescaleImageToSizeWithImage(
      {ShareLimits::kWeChatThumbPoints, ShareLimits::kWeChatThumbPoints}, image);
  return pngOf(small.get());
}

// The completion is stored before a helper is called, so that a result reported during the call
// already finds it.
void SorvaneOAuthUtils::shareTextComplete(int type, const std::string& text, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  if (type == kOAuthTypeWeChat && weiChatHelp) static_cast<WeiChatHelper*>(weiChatHelp)->shareWithText(text);
  if (type == kOAuthTypeSinaWeibo && weiboHelp) static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->shareWithText(text);
}

void SorvaneOAuthUtils::shareTextImageUrlComplete(int type, const std::string& text, const platform::ui::Image* image,
                                                  const std::string& url, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  if (type == kOAuthTypeWeChat && weiChatHelp) {
    auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
    // The scene is a field of the shared helper and keeps its value after the call, so it is set
    // before this send whatever an earlier share left there.
    w->scene = 1;
    w->shareWithTextUrlImage(text, url, pngOf(image));
  } else if (type == kOAuthTypeQQ && qqHelp) {
    platform::QQApiMessage m;
    m.kind = platform::QQApiMessage::Kind::News;
    // The whole text becomes the title of the news message here, and no description is set.
    m.title = text;
    m.previewImageData = pngOf(image);
    m.url = url;
    // sendReq hands back its result at once. It goes to the QQ helper, the delegate that reports
    // to this manager.
    static_cast<TencentOAuthHelper*>(qqHelp)->handleSendResult(platform::QQApiInterface::shared().sendReq(m));
  } else if (type == kOAuthTypeSinaWeibo && weiboHelp) {
    static_cast<SinaWeiboOAuthHelper*>(weiboHelp)->shareWithTextUrlImage(text, url, pngOf(image));
  }
}

void SorvaneOAuthUtils::shareTextImageComplete(int type, const std::string& text, const platform::ui::Image* image,
                                               OAuthCompletion complete) {
  // An empty address stands for a share without a link; the choice of service is left to the call
  // below.
  shareTextImageUrlComplete(type, text, image, std::string(), std::move(complete));
}

void SorvaneOAuthUtils::shareTextTitleImageUrlComplete(int type, const std::string& text, const std::string& title,
                                                       const platform::ui::Image* image, const std::string& url,
                                                       OAuthCompletion complete) {
  shareBlock = std::move(complete);
  // Only WeChat takes this form. For another type the stored completion is replaced and nothing is
  // sent.
  if (type != kOAuthTypeWeChat || !weiChatHelp) return;
  auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
  w->scene = 1;
  w->shareWithTextTitleUrlImageMediaDataUrl(text, title, url, pngOf(image), std::string());
}

void SorvaneOAuthUtils::shareToFriendTextTitleImageUrlComplete(int type, const std::string& text,
                                                               const std::string& title,
                                                               const platform::ui::Image* image,
                                                               const std::string& url, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  if (type == kOAuthTypeWeChat && weiChatHelp) {
    auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
    // This path uses scene 0, where shareTextTitleImageUrlComplete uses 1; the call and its
    // arguments are otherwise the same.
    w->scene = 0;
    w->shareWithTextTitleUrlImageMediaDataUrl(text, title, url, pngOf(image), std::string());
  } else if (type == kOAuthTypeQQ && qqHelp) {
    platform::QQApiMessage m;
    m.kind = platform::QQApiMessage::Kind::News;
    // Title and text keep their own places here, unlike in shareTextImageUrlComplete, which puts
    // the text in the title.
    m.title = title;
    m.description = text;
    // The preview goes as JPEG at quality 1.0 on this path, not as PNG. A null image or a failed
    // encoding leaves it empty.
    m.previewImageData = image ? image->jpegData(1.0).value_or("") : std::string();
    m.url = url;
    static_cast<TencentOAuthHelper*>(qqHelp)->handleSendResult(platform::QQApiInterface::shared().sendReq(m));
  }
}

void SorvaneOAuthUtils::shareToWeChat(int scene, const std::string& title, const std::string& description,
                                      const platform::ui::Image* image, const std::string& url, int contentType,
                                      OAuthCompletion complete) {
  shareBlock = std::move(complete);
  // Casting a null pointer gives null again, so the test after the cast covers a helper that has
  // not been set up.
  auto* w = static_cast<WeiChatHelper*>(weiChatHelp);
  if (!w || (contentType != 0 && contentType != 1)) return;  // nothing sent; the completion stays pending
  platform::SendMessageToWXReq req;
  req.scene = scene;
  // The helper's own scene is kept equal to the request's, so that both agree on where this share
  // went.
  w->scene = scene;
  if (contentType == 0) {
    // A text over the limit is cut to one unit less than the limit, while one exactly at it stays
    // whole. With a limit of 10, a title of 10 units is kept and one of 11 becomes 9.
    req.message.title = cutToFit(title, ShareLimits::kWeChatTitleMax, ShareLimits::kWeChatTitleMax - 1);
    req.message.description =
        cutToFit(description, ShareLimits::kWeChatDescriptionMax, ShareLimits::kWeChatDescriptionMax - 1);
    // Without an image the thumbnail is left unset and the page is still sent.
    if (image) req.message.thumbData = weChatThumbData(*image, pngOf(image));
    req.message.object = platform::WXMediaMessage::Object::WebPage;
    req.message.webpageUrl = url;
  } else {
    // A picture share takes its thumbnail from a bundled picture, not from the image. The title,
    // description and address arguments are not used in this branch.
    auto thumb = platform::ui::Image::pictureNamed("res5thumb.png");
    req.message.thumbData = pngOf(thumb.get());
    req.message.object = platform::WXMediaMessage::Object::Image;
    req.message.imageData = pngOf(image);
  }
  w->sendRequest(req);
}

void SorvaneOAuthUtils::shareToQQFriend(const std::string& title, const std::string& description,
                                        const std::string& imageUrl, const std::string& url,
                                        OAuthCompletion complete) {
  // Stored ahead of the helper check, so even a call that sends nothing replaces the completion of
  // an earlier share.
  shareBlock = std::move(complete);
  auto* q = static_cast<TencentOAuthHelper*>(qqHelp);
  if (!q) return;
  platform::QQApiMessage m;
  m.kind = platform::QQApiMessage::Kind::News;
  m.title = cutToFit(title, ShareLimits::kQQTitleMax, ShareLimits::kQQTitleMax - 1);
  m.description = cutToFit(description, ShareLimits::kQQDescriptionMax, ShareLimits::kQQDescriptionMax - 1);
  // The link and the picture address go as addresses: what may not stand
  // in one is escaped as UTF-8, the reserved characters and escapes kept.
  m.url = utils::percentEncodeExcept(url, kAddressCharacters);
  // "%" is among the kept characters, so an address that is already escaped is not escaped twice:
  // "%20" stays "%20" and does not become "%2520".
  m.previewImageUrl = utils::percentEncodeExcept(imageUrl, kAddressCharacters);
  q->handleSendResult(platform::QQApiInterface::shared().sendReq(m));
}

void SorvaneOAuthUtils::shareToSinaWeibo(const std::string& status, const std::string& url,
                                         const platform::ui::Image* image, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  auto* w = static_cast<SinaWeiboOAuthHelper*>(weiboHelp);
  if (!w) return;
  // Limit and kept length are equal here, so a long status fills the limit exactly. The address is
  // passed apart from the status and is not counted in the cut.
  w->shareWithTextUrlImage(cutToFit(status, ShareLimits::kWeiboStatusMax, ShareLimits::kWeiboStatusMax), url,
                           pngOf(image));
}

void SorvaneOAuthUtils::shareToSinaWeiboImageUrl(const std::string& status, const std::string& url,
                                                 const std::string& imageUrl, OAuthCompletion complete) {
  shareBlock = std::move(complete);
  auto* w = static_cast<SinaWeiboOAuthHelper*>(weiboHelp);
  if (!w) return;
  // The picture goes as an address, so no image is encoded here. The status is cut as in
  // shareToSinaWeibo.
  w->shareWithTextUrlImageUrl(cutToFit(status, ShareLimits::kWeiboStatusMax, ShareLimits::kWeiboStatusMax), url,
                              imageUrl);
}

}  // namespace hybrid::share
