/*
 * Orders the conversation list and answers a conversation's title and members by its type.
 * sortConversations relies on compareByLastMsgTime, which reads the last record's time and, for
 * top-marked rows, the top time. Group members and logo members are fetched from the OrvixDAO
 * database on each call.
 */
#include "store/records/conversation.h"

#include <algorithm>
#include <mutex>

#include "platform/checked_numbers.h"
#include "store/conv/orvix_dao.h"

namespace store {
namespace {

int64_t timeValue(const std::string& text) {
  return platform::leadingInteger<long long>(text, 0);
}

}  // namespace

void sortConversations(std::vector<std::shared_ptr<Conversation>>& list) {
  // Stable, so conversations that compare equal keep their previous order. The comparison
  // dereferences both pointers, so the list must hold no null entry.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a->compareByLastMsgTime(*b) < 0;
  });
}

}  // namespace store

namespace {

std::string lastTime(const Conversation& c) {
  // The local pointer keeps the record alive while its time is read, even if another thread
  // replaces last_record.
  std::shared_ptr<ConvRecord> record = c.last_record.get();
  return record ? record->msg_time.get() : std::string();
}

}  // namespace

// The last record, unread count and top mark are not copied and start at their defaults; emp is
// shared with the source.
std::shared_ptr<Conversation> Conversation::initWithConversation(const Conversation& other) {
  auto c = std::make_shared<Conversation>();
  c->conv_id = other.conv_id.get();
  c->conv_title = other.conv_title.get();
  c->conv_type = other.conv_type.get();
  c->emp = other.emp.get();
  c->displayMergeLogo = other.displayMergeLogo;
  c->groupLogoEmpArray = other.groupLogoEmpArray;  // the same list
  return c;
}

std::string Conversation::getConvTitle() const {
  switch (conv_type.get()) {
    case 0: {
      std::shared_ptr<Emp> e = emp.get();
      return e ? e->emp_name() : std::string();
    }
    case 1:
      return conv_title.get();
    default:
      return {};
  }
}

std::optional<std::vector<std::shared_ptr<Emp>>> Conversation::getConvEmps() const {
  switch (conv_type.get()) {
    // A single chat without an employee gives an empty list, whereas types other than 0 and 1 give
    // nullopt.
    case 0: {
      std::vector<std::shared_ptr<Emp>> one;
      if (auto e = emp.get()) one.push_back(e);
      return one;
    }
    case 1:
      return OrvixDAO::getDatabase()->getAllConvEmpBy(conv_id.get());
    default:
      return std::nullopt;
  }
}

void Conversation::getGroupLogoEmpArray() {
  // Installs a new list instead of changing the old one, so copies made by initWithConversation
  // keep the members they had.
  groupLogoEmpArray =
      std::make_shared<std::vector<std::shared_ptr<Emp>>>(OrvixDAO::getDatabase()->getGroupLogoEmpArrayBy(conv_id.get()));
}

int Conversation::compareByLastMsgTime(const Conversation& other) const {
  if (isSetTop != other.isSetTop) return isSetTop ? -1 : 1;
  if (isSetTop) {
    // Last message 100 with top time 300 counts as 300 and goes before last message 200 with top
    // time 50.
    int64_t mine = std::max<int64_t>(store::timeValue(lastTime(*this)), setTopTime);
    int64_t theirs = std::max<int64_t>(store::timeValue(lastTime(other)), other.setTopTime);
    if (mine == theirs) return 0;
    return mine > theirs ? -1 : 1;
  }
  // Compared as texts, not numbers; the empty text of a missing record is smaller than any other
  // and so goes last.
  std::string mine = lastTime(*this);
  std::string theirs = lastTime(other);
  if (mine == theirs) return 0;
  return mine > theirs ? -1 : 1;
}
