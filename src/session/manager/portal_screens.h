// What the session manager hands to the portal but does not own: the IM's
// own screens (profile cards, the chat screen, the member picker) and the
// few helpers of the screen libraries it calls (a new group's id and
// default title, the local group record, the portrait upload, clearing the
// received files, starting a chat from a portal page). Those libraries sit
// above the session layer, so the application installs their implementation
// at launch; until then every screen is missing (the portal's block gets
// its failure code) and the helpers answer as the chat screen's own rules
// say, or fail safe (no upload, no chat started). Clearing the received
// files needs no screen library: its default is the real one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Emp;

namespace platform::ui {
class Image;
class ViewController;
class NavigationController;
}  // namespace platform::ui

namespace session {

// The fields the session manager gives the shared chat screen before the
// portal shows it.
struct TalkSessionSetup {
  std::string titleStr;
  int32_t talkType = 0;  // 0 single chat, 1 group
  std::vector<std::shared_ptr<Emp>> convEmps;
  std::string convId;
  bool needUpdateTag = true;
  int32_t last_msg_id = 0;
};

class PortalScreens {
 public:
  virtual ~PortalScreens() = default;

  // --- screens (null: not available) ---
  // The profile card of another employee (UserInfoViewController, setEmp:).
  virtual std::shared_ptr<platform::ui::ViewController> userInfoScreen(const std::shared_ptr<Emp>& emp);
  // The user's own profile (CurrentUserInfoViewController, setTagType: 1).
  virtual std::shared_ptr<platform::ui::ViewController> currentUserInfoScreen();
  // The shared chat screen (talkSessionViewController getTalkSession) set up.
  virtual std::shared_ptr<platform::ui::ViewController> talkSession(const TalkSessionSetup& setup);
  // The member picker for a new chat (NewChooseMemberViewController,
  // setTypeTag: 0).
  virtual std::shared_ptr<platform::ui::ViewController> chooseMemberScreen();

  // --- the chat screen's helpers (talkSessionUtil2, LauchChatUtil) ---
  // Kind 1 (group): the names of the third, second and first member joined
  // with ","; fewer than three members: "会话".
  virtual std::string getDefaultTitleAndConvEmpArray(int32_t kind, const std::vector<std::shared_ptr<Emp>>& emps);
  // The time text, the user id's last 8 characters padded on the left with
  // zeros, and a process-wide counter 0..9.
  virtual std::string getNewConvIdByNowTime(const std::string& timeText);
  // Stores the group and its members on this device ("last_msg_id" -1 until
  // the server has created it).
  virtual void createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      int32_t type, const std::string& convId, const std::string& title, const std::string& createTime,
      const std::vector<std::shared_ptr<Emp>>& emps, int32_t massTotalEmpCount);
  virtual bool lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(const std::vector<std::string>& accounts,
                                                                        const std::string& msg, int32_t openType,
                                                                        bool isSelect,
                                                                        platform::ui::ViewController* vc);

  // --- profile and files ---
  // Uploads the user's portrait (EmpLogoUtil setLogoImage:, uploadImage);
  // the outcome is posted as "com_tormi_orvix_im_setportrait". Without an
  // uploader the failure is posted at once.
  virtual void uploadPortrait(const platform::ui::Image& image);
  // Deletes the received pictures and / or files of the signed-in user
  // (folderSizeAndList clearStorage::), which measures the folder again.
  virtual void clearStorage(bool pictures, bool files);
};

// The installed implementation (a default one until set); null restores it.
std::shared_ptr<PortalScreens> portalScreens();
void setPortalScreens(std::shared_ptr<PortalScreens> screens);

}  // namespace session
