// The avatar-change notice built from the recent conversations: peers and
// groups split by type, at most 10 of each, nothing cut to fit a slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "session/logo_notice.h"

namespace {

using nlohmann::json;

json row(const std::string& id, int type) { return {{"conv_id", id}, {"conv_type", type}}; }

// The record is packed as it goes on the wire: its fields are read by value
// (a reference to one could be misaligned).
TEST(LogoNotice, RecentConversationsSplitIntoPeersAndGroups) {
  const json rows = json::array({row("12", 0), row("g-1", 1), row("7", 0), row("g-2", 1)});
  const auto record = session::logoChangeRecordOf(5, "1700000000", rows);
  EXPECT_EQ(uint32_t(record.userId), 5u);
  EXPECT_EQ(int(record.fieldType), 7);
  EXPECT_EQ(std::string(record.key, record.keyLength), "1700000000");
  ASSERT_EQ(int(record.userCount), 2);
  EXPECT_EQ(uint32_t(record.userIds[0]), 12u);
  EXPECT_EQ(uint32_t(record.userIds[1]), 7u);
  ASSERT_EQ(int(record.groupCount), 2);
  EXPECT_EQ(std::string(record.groupIds[0]), "g-1");
  EXPECT_EQ(std::string(record.groupIds[1]), "g-2");
}

TEST(LogoNotice, WhatDoesNotFitIsLeftOutNeverCut) {
  json rows = json::array();
  for (int i = 1; i <= 12; ++i) rows.push_back(row(std::to_string(i), 0));
  for (int i = 1; i <= 12; ++i) rows.push_back(row("group" + std::to_string(i), 1));
  // Ids no slot can hold, and rows of no known shape.
  rows.insert(rows.begin(), row("4294967296", 0));
  rows.insert(rows.begin(), row("12ab", 0));
  rows.insert(rows.begin(), row(std::string(20, 'x'), 1));
  rows.insert(rows.begin(), json("not a row"));
  rows.insert(rows.begin(), json{{"conv_type", 0}});
  const auto record = session::logoChangeRecordOf(5, std::string(51, 'k'), rows);
  EXPECT_EQ(int(record.keyLength), 0);
  ASSERT_EQ(int(record.userCount), 10);
  EXPECT_EQ(uint32_t(record.userIds[0]), 1u);
  EXPECT_EQ(uint32_t(record.userIds[9]), 10u);
  ASSERT_EQ(int(record.groupCount), 10);
  EXPECT_EQ(std::string(record.groupIds[0]), "group1");
  EXPECT_EQ(std::string(record.groupIds[9]), "group10");

  const auto none = session::logoChangeRecordOf(5, std::string(50, 'k'), json::object());
  EXPECT_EQ(none.keyLength, 50);
  EXPECT_EQ(none.userCount, 0);
  EXPECT_EQ(none.groupCount, 0);
}

}  // namespace
