// The demo organisation's files: what they hold, how the messages and
// broadcasts are built from them, and what a broken file gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "imserver/commands.h"
#include "imserver/demo_organisation.h"
#include "imserver/message_contents.h"
#include "support/test_support.h"

namespace {

// A fixed present handed to the loader, so the time checks give the same result on whatever day
// the tests run.
constexpr uint32_t kDemoNow = 1767225600;

TEST(DemoOrganisation, DepartmentsPeopleGroupsAndWhatWaitsForTheDemoUser) {
  std::string error;
  auto demo = imserver::loadDemoOrganisation(imserver::demoOrganisationFolder(), kDemoNow, &error);
  ASSERT_TRUE(demo) << error;
  const imserver::Directory& d = demo->directory;
  EXPECT_GE(d.depts.size(), 4u);
  // An employee with several department links has several rows in emps, so people is a set and
  // counts such a person once.
  std::set<uint32_t> depts, people;
  for (const auto& dept : d.depts) depts.insert(dept.id);
  for (const auto& e : d.emps) {
    EXPECT_TRUE(depts.count(e.deptId)) << e.name;
    EXPECT_TRUE(d.presence.count(e.id)) << e.name;
    people.insert(e.id);
  }
  EXPECT_GE(people.size(), 12u);
  ASSERT_NE(d.findAccount("demo"), nullptr);
  EXPECT_EQ(d.findAccount("demo")->id, demo->userId);
  EXPECT_NE(d.echoUserId, 0u);
  ASSERT_EQ(demo->groups.size(), 2u);
  for (const auto& g : demo->groups) {
    EXPECT_TRUE(g.hasMember(demo->userId)) << g.name;
    for (uint32_t m : g.members) EXPECT_TRUE(people.count(m)) << g.name << " " << m;
  }

  // Every kind of message, single and group, from known senders, oldest
  // first and before now.
  std::map<int, int> kinds;
  size_t inGroups = 0;
  // Zero lets the first message pass the order check; messages with equal times pass as well.
  uint32_t last = 0;
  std::set<uint64_t> ids;
  for (const auto& m : demo->messages) {
    ++kinds[m.msgType];
    EXPECT_TRUE(people.count(m.senderId));
    EXPECT_EQ(m.receiverId, demo->userId);
    EXPECT_LE(m.time, kDemoNow);
    EXPECT_GE(m.time, last);
    last = m.time;
    ids.insert(m.msgId);
    if (!m.groupId.empty()) {
      ++inGroups;
      EXPECT_EQ(m.convKind, 1);
    }
    // These four types hold a file record, which must decode to a key and a non-zero size; type 7
    // must bring a non-empty head too.
    if (m.msgType == 1 || m.msgType == 2 || m.msgType == 4 || m.msgType == 7) {
      auto f = imserver::readFileContent(static_cast<uint8_t>(m.msgType), m.content);
      ASSERT_TRUE(f);
      EXPECT_FALSE(f->key.empty());
      EXPECT_GT(f->size, 0u);
      if (m.msgType == 7) {
        EXPECT_FALSE(f->head.empty());
      }
    }
  }
  // The set drops duplicates, so it comes out smaller than the message list as soon as two
  // messages share an id.
  EXPECT_EQ(ids.size(), demo->messages.size()) << "message ids repeat";
  // A type that did not occur reads as 0 from the map, so it fails here with its number in the
  // message.
  for (int kind : {0, 1, 2, 4, 7}) EXPECT_GT(kinds[kind], 0) << "no message of type " << kind;
  EXPECT_GT(inGroups, 0u);
  for (const auto& f : demo->files) EXPECT_TRUE(std::filesystem::is_regular_file(f.path)) << f.path;

  std::map<uint16_t, int> pushes;
  for (const auto& [command, body] : demo->pushes) ++pushes[command];
  EXPECT_GT(pushes[imserver::cmd::kBroadcast], 0);
  EXPECT_GT(pushes[98], 0) << "no public-service message";
}

TEST(DemoOrganisation, ABroadcastHasItsFixedLayout) {
  imserver::Bytes body = imserver::encodeBroadcastNotice(1008, 1001, 77, kDemoNow, 2, "元旦放假通知", "放假一天");
  ASSERT_EQ(body.size(), 1332u);
  EXPECT_EQ(body[21], 2);  // the type
  // Reading stops at the first zero byte, so this also needs the title to be terminated inside its
  // field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[30])), "元旦放假通知");
  // The length is two bytes, high byte first, and counts ten bytes more than the text: four
  // characters of three UTF-8 bytes make 12, so it holds 22. The text starts at 342, ten bytes
  // after the length field ends.
  const size_t length = (body[330] << 8) | body[331];
  EXPECT_EQ(length, 10 + std::string("放假一天").size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&body[342])), "放假一天");
}

TEST(DemoOrganisation, AMissingOrBrokenFileIsAnErrorWithItsReason) {
  testsupport::TempDir dir;
  std::string error;
  EXPECT_FALSE(imserver::loadDemoOrganisation(dir.path(), kDemoNow, &error));
  EXPECT_NE(error.find("organisation.json"), std::string::npos) << error;
  // The folder was empty for the check above; from here on it holds a complete copy that the cases
  // start from.
  std::filesystem::copy(imserver::demoOrganisationFolder(), dir.path(), std::filesystem::copy_options::recursive);
  struct Case {
    const char* file;
    const char* text;
    const char* reason;
  };
  for (const Case& k : {Case{"messages.json", "{ not json", "messages.json is not a JSON object"},
                        Case{"messages.json", R"({"for": 1001, "messages": [{"from": 1002, "picture": "files/none.png"}]})",
                             "cannot read"},
                        Case{"messages.json", R"({"for": 1001, "messages": [{"from": 1002}]})", "no known kind"},
                        Case{"organisation.json", R"({"departments": [], "employees": [{"id": "x"}]})", "demo organisation:"}}) {
    SCOPED_TRACE(k.text);
    testsupport::TempDir copy;
    // A fresh copy per case keeps the file broken by one case from causing the error of the next.
    std::filesystem::copy(dir.path(), copy.path(), std::filesystem::copy_options::recursive);
    testsupport::writeFile(copy / k.file, k.text);
    // Without this, a reason left by the previous case could satisfy the search below.
    error.clear();
    EXPECT_FALSE(imserver::loadDemoOrganisation(copy.path(), kDemoNow, &error));
    EXPECT_NE(error.find(k.reason), std::string::npos) << error;
  }
}

}  // namespace
