// Which sender a long press on an avatar asks to mention, as the chat and
// history screens both read it: only in a group, only while the press
// starts or moves, and only on a shown record's row.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "Conv/chat/avatar_mention.h"
#include "store/records/conv_record.h"

namespace {

using platform::ui::GestureState;

TEST(AvatarPress, NamesTheSenderOfTheRowOnlyForAGroupPressOnAShownRecord) {
  std::vector<std::shared_ptr<ConvRecord>> records;
  for (int32_t sender : {1002, 1006}) {
    auto r = std::make_shared<ConvRecord>();
    r->emp_id = sender;
    records.push_back(r);
  }
  struct Case {
    const char* what;
    int talkType;
    GestureState state;
    int index;
    std::optional<int32_t> sender;
  };
  const std::vector<Case> cases = {
      {"the press starts", 1, GestureState::Began, 0, 1002},
      {"the press moves", 1, GestureState::Changed, 1, 1006},
      {"the press ends", 1, GestureState::Ended, 0, std::nullopt},
      {"the press is given up", 1, GestureState::Cancelled, 0, std::nullopt},
      {"the press failed", 1, GestureState::Failed, 0, std::nullopt},
      {"not yet a press", 1, GestureState::Possible, 0, std::nullopt},
      {"a single chat", 0, GestureState::Began, 0, std::nullopt},
      {"a mass conversation", 7, GestureState::Began, 0, std::nullopt},
      {"the loading row", 1, GestureState::Began, -1, std::nullopt},
      {"past the last record", 1, GestureState::Began, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conv::senderOfAvatarPress(c.talkType, c.state, c.index, records), c.sender) << c.what;
  }
  EXPECT_EQ(conv::senderOfAvatarPress(1, GestureState::Began, 0, {}), std::nullopt);
}

}  // namespace
