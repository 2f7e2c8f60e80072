// What the member picker answers to the page that opened it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

class SelectMemberDelegate {
 public:
  virtual ~SelectMemberDelegate() = default;
  // The chosen person records (each with "username", the login name) in
  // the order chosen, and the grid they are shown in.
  virtual void selectMenbersGridViewType(const std::vector<nlohmann::json>& /*members*/, int /*gridViewType*/) {}
  // The picker closed without a choice.
  virtual void selectMemberCancelled() {}
  // The people already chosen for that grid, which the picker starts with.
  virtual std::vector<nlohmann::json> selectedMembersWithGridViewType(int /*gridViewType*/) { return {}; }
};

// A page that answers to a SelectMemberDelegate (the member picker).
class SelectMemberTarget {
 public:
  virtual ~SelectMemberTarget() = default;
  virtual void setSelectMemberDelegate(std::weak_ptr<SelectMemberDelegate> delegate) = 0;
};

// A page that hands back chosen documents (the document picker); each
// document is {"title", "documentID", "downloadURL"}.
class SelectDocumentTarget {
 public:
  virtual ~SelectDocumentTarget() = default;
  virtual void setDocumentChosen(std::function<void(const nlohmann::json&)> chosen) = 0;
};
