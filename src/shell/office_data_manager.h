// The keeper of the office counts: approvals waiting for the user, notices
// and reports, and the application code of each of those modules. It marks
// cached approvals, notices and reports read (and the copy of the row on
// the other page), keeps one receive-messages switch per service and login
// name, and sets the application icon badge to the IM unread total plus
// the approvals waiting. The local logout clears the counts and the cached
// office rows. Counts are never negative.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "NetWorks/cache/portal_store.h"

class OfficeDataManager {
 public:
  // The page views of the office rows: the office home and the approvals
  // to do, the approvals done, the notices screen.
  static constexpr int32_t kPageOfficeHome = 2;
  static constexpr int32_t kPageApprovalsDone = 3;
  static constexpr int32_t kPageNotices = 5;

  static OfficeDataManager& sharedInstance();
  // The next sharedInstance() makes a new keeper that reads the counts again.
  static void releaseInstance();
  OfficeDataManager(const OfficeDataManager&) = delete;
  OfficeDataManager& operator=(const OfficeDataManager&) = delete;

  int32_t oaNumber() const { return oaNumber_; }
  int32_t noticeNumber() const { return noticeNumber_; }
  int32_t reportNumber() const { return reportNumber_; }
  const std::optional<std::string>& oaAppCode() const { return oaAppCode_; }
  const std::optional<std::string>& noticeAppCode() const { return noticeAppCode_; }
  const std::optional<std::string>& reportAppCode() const { return reportAppCode_; }

  // Store the count (a negative one as 0), write it through, post its
  // notification; the approvals count also renews the icon badge.
  void setOaNumber(int32_t number);
  void setNoticeNumber(int32_t number);
  void setReportNumber(int32_t number);
  // An absent code leaves the stored one as it was.
  void setOaAppCode(const std::optional<std::string>& code);
  void setNoticeAppCode(const std::optional<std::string>& code);
  void setReportAppCode(const std::optional<std::string>& code);

  void updateIconBadgeNumber();

  // Read marks of cached rows (nothing for an absent or already read row).
  void readOAArrproveWithEntityPageview(const networks::ObjectPtr& row, int32_t pageview);
  void readOANoticeWithEntityPageview(const networks::ObjectPtr& row, int32_t pageview);
  void readReportWithEntityPageview(const networks::ObjectPtr& row, int32_t pageview);

  // The logout reset: counts to 0 (stored and held), cached office rows
  // deleted except the portal home's services.
  void clearData();
  void deleteEntitysWith(const std::string& entityName);

  std::string getReceiveMessageKey(const std::string& serviceResId) const;
  bool isReceiveMessage(const std::string& serviceResId) const;
  void setRerviceResIdIsReceiveMessage(const std::string& serviceResId, bool isReceiveMessage);

 private:
  OfficeDataManager();
  // Marks the row read and the newest unread-or-read copy with the same key
  // on the other page; false when the row was absent or already read.
  bool markRead(const networks::ObjectPtr& row, const std::string& entity, const std::string& key,
                int32_t otherPage);

  int32_t oaNumber_ = 0;
  int32_t noticeNumber_ = 0;
  int32_t reportNumber_ = 0;
  std::optional<std::string> oaAppCode_;
  std::optional<std::string> noticeAppCode_;
  std::optional<std::string> reportAppCode_;
};
