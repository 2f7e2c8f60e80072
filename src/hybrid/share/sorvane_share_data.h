// One share (a link or a picture with its title and the user's text) and
// one icon of the share sheet.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform::ui {
class Image;
}

namespace hybrid::share {

enum ShareType : int { kShareTypeTimeline = 1, kShareTypeWeChat = 2, kShareTypeQQ = 3, kShareTypeSinaWeibo = 4 };
enum ShareContentType : int { kShareContentLink = 0, kShareContentPicture = 1 };

class SorvaneShareData {
 public:
  SorvaneShareData() = default;
  SorvaneShareData(const std::string& imageUrl, std::shared_ptr<const platform::ui::Image> image,
                   const std::string& title, const std::string& url, nlohmann::json extraInfo);
  static std::shared_ptr<SorvaneShareData> shareDataWithImageUrlImageTitleUrl(
      const std::string& imageUrl, std::shared_ptr<const platform::ui::Image> image, const std::string& title,
      const std::string& url);

  // The user's text: the status and the description become the text and a
  // "," (both empty for an empty text); the picture becomes the given one.
  void modifyInfoWithMsgImage(const std::string& msg, std::shared_ptr<const platform::ui::Image> image);
  // Appends "-t" and the channel word of the type to the link, once.
  void updateURLWithShareType(int shareType);
  std::string debugDescription() const;

  std::string title;
  std::string des;
  std::shared_ptr<const platform::ui::Image> image;
  std::string imageUrl;
  std::string url;
  std::weak_ptr<void> entity;
  std::string weiboStatus;
  nlohmann::json extraInfo = nlohmann::json::object();
  std::string defaultMsg;
  bool haveUpdateURL = false;
};

struct SorvaneShareItem {
  int shareType = 0;
  std::string title;
  std::string iconName;
  std::string umEvent;
  bool autoShare = false;
  static SorvaneShareItem shareItemWithShareTypeTitleIconNameUmEventAutoShare(int type, std::string title,
                                                                              std::string iconName,
                                                                              std::string umEvent, bool autoShare) {
    return {type, std::move(title), std::move(iconName), std::move(umEvent), autoShare};
  }
};

// The input-view title and the channel word of a share type ("" for others).
std::string inputTitleForShareType(int shareType);
std::string channelWordForShareType(int shareType);

}  // namespace hybrid::share
