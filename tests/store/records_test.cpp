// The shared IM records: display rules, the conversation order, permission
// digits, incoming-message notices and the small session records.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/ui/image.h"
#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "store/records/msg_notice.h"
#include "store/records/session_records.h"
#include "store/records/shared_records.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "support/time_zone.h"

namespace {

// Answers the two questions these records ask: which language to show and whether an id is a
// robot's.
class LanguageSession : public store::SessionContext {
 public:
  bool chinese = true;
  std::set<int32_t> robots;
  bool isChinese() const override { return chinese; }
  bool isRobotUser(int32_t id) const override { return robots.count(id) > 0; }
};

// Names are chosen when they are read, so switching `chinese` in the middle of a test changes what
// an existing record answers.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { store::setSessionContext(session_); }
  void TearDown() override { store::setSessionContext(nullptr); }
  std::shared_ptr<LanguageSession> session_ = std::make_shared<LanguageSession>();
  // The reminders' days and day texts are read in this zone.
  testsupport::ScopedTimeZone zone_{"UTC"};
};

// An empty time leaves last_record null, the case of a conversation without messages, which
// differs from a record whose time is empty.
std::shared_ptr<Conversation> conversation(const std::string& id, const std::string& last_time, bool top = false,
                                           int32_t top_time = 0) {
  auto c = std::make_shared<Conversation>();
  c->conv_id = id;
  if (!last_time.empty()) {
    auto record = std::make_shared<ConvRecord>();
    record->msg_time = last_time;
    c->last_record = record;
  }
  c->isSetTop = top;
  c->setTopTime = top_time;
  return c;
}

// Sorts its own copy and joins the ids, so with one-letter ids an expected order reads as a short
// word.
std::string order(std::vector<std::shared_ptr<Conversation>> list) {
  store::sortConversations(list);
  std::string out;
  for (const auto& c : list) out += c->conv_id.get();
  return out;
}

// Covers the fallbacks of the sender's name, the number taken from an origin id text, and the
// reading of a database row.
TEST_F(RecordsTest, ConvRecordSenderNameAndMessageIds) {
  ConvRecord r;
  r.emp_id = 77;
  r.emp_code = "li.si";
  EXPECT_EQ(r.emp_name(), "77");  // Chinese, no name: the id
  r.setEmp_name("李四");
  EXPECT_EQ(r.emp_name(), "李四");
  // The Chinese name is set by now, yet English display passes over it and takes the account until
  // an English name exists.
  session_->chinese = false;
  EXPECT_EQ(r.emp_name(), "li.si");  // English, no English name: the account
  r.emp_name_eng = "Li Si";
  EXPECT_EQ(r.emp_name(), "Li Si");

  // The part before the bar is the id and the rest is ignored: "1234567890123|3" gives
  // 1234567890123, which needs 64 bits. Text without a number gives 0.
  EXPECT_EQ(ConvRecord::messageIdOfOriginText("1234567890123|3"), 1234567890123LL);
  EXPECT_EQ(ConvRecord::messageIdOfOriginText("1234567890123"), 1234567890123LL);
  EXPECT_EQ(ConvRecord::messageIdOfOriginText("-42|1"), -42);
  EXPECT_EQ(ConvRecord::messageIdOfOriginText("junk"), 0);

  auto from_row = ConvRecord::fromRow(
      {{"id", 5}, {"conv_id", "c"}, {"msg_type", 7}, {"origin_msg_id", "9|2"}, {"receipt_msg_flag", 2}}, 0);
  EXPECT_EQ(from_row->msgId.get(), 5);
  EXPECT_EQ(from_row->origin_msg_id.get(), 9);
  EXPECT_TRUE(from_row->isLongMsg());
  // A receipt_msg_flag of 2 does not make the message a receipt message.
  EXPECT_FALSE(from_row->isReceiptMsg());
  EXPECT_EQ(from_row->recordType.get(), 0);
  // rfind with start position 0 tests for a prefix, so later parts of the text may change freely.
  EXPECT_EQ(from_row->toString().rfind("self.msgId is 5self.conv_id is c", 0), 0u);
}

// In the second list u counts as 1700000500 and t as 1700000200, the later of each one's two
// times, so u leads t. The plain p has the newest message, 1700000900, and still comes last.
TEST_F(RecordsTest, ConversationOrderPutsTopFirst) {
  // Not top: latest message first; without a last record: last.
  EXPECT_EQ(order({conversation("a", "1700000001"), conversation("b", "1700000003"), conversation("n", ""),
                   conversation("c", "1700000002")}),
            "bcan");
  // A top conversation precedes a newer plain one; among tops, the later of
  // message time and top time decides.
  EXPECT_EQ(order({conversation("p", "1700000900"), conversation("t", "1700000100", true, 1700000200),
                   conversation("u", "1700000150", true, 1700000500)}),
            "utp");
  // Both count as 9, x by its top time and y by its message time, so neither precedes the other.
  EXPECT_EQ(conversation("x", "5", true, 9)->compareByLastMsgTime(*conversation("y", "9", true, 1)), 0);
}

TEST_F(RecordsTest, ConversationTitleAndMembers) {
  // conv_type keeps its default, which is treated as a talk with one person: the title is that
  // person's name and the member list holds that person alone.
  auto single = conversation("12", "");
  auto emp = std::make_shared<Emp>();
  emp->setEmp_name("王五");
  single->emp = emp;
  EXPECT_EQ(single->getConvTitle(), "王五");
  ASSERT_TRUE(single->getConvEmps());
  EXPECT_EQ(single->getConvEmps()->size(), 1u);
  auto group = conversation("g1", "");
  group->conv_type = 1;
  group->conv_title = "Team";
  EXPECT_EQ(group->getConvTitle(), "Team");
  // A type that is neither single nor group has an empty title and a null member list, so callers
  // must test the pointer before using it.
  auto other = conversation("s", "");
  other->conv_type = 5;
  EXPECT_EQ(other->getConvTitle(), "");
  EXPECT_FALSE(other->getConvEmps());
  group->groupLogoEmpArray = std::make_shared<std::vector<std::shared_ptr<Emp>>>();
  // The copy takes the pointer, not the employees: a later change to the logo list shows in both
  // conversations.
  auto copy = Conversation::initWithConversation(*group);
  EXPECT_EQ(copy->conv_title.get(), "Team");
  EXPECT_EQ(copy->groupLogoEmpArray, group->groupLogoEmpArray);  // the same list
}

// The display name falls back in steps: with nothing set it is the id, then the account, then the
// Chinese name where the session shows Chinese.
TEST_F(RecordsTest, EmpDisplayRobotsAndSize) {
  Emp e;
  EXPECT_EQ(e.getLength(), 38);  // "0" + "0" + 36
  EXPECT_EQ(e.emp_name(), "0");
  e.setEmp_id(15);
  EXPECT_EQ(e.emp_name(), "15");
  e.empCode = "wang";
  EXPECT_EQ(e.emp_name(), "wang");
  e.setEmp_name("王");
  session_->chinese = false;
  EXPECT_EQ(e.emp_name(), "wang");  // English: not the Chinese name
  e.setEmp_logo("abc");
  EXPECT_EQ(e.emp_logo(), "0");

  session_->robots = {99};
  Emp robot;
  // Status and login type are set before the id on purpose. Once the id is known as a robot's,
  // they read 0 and 3 in place of the 2 and 1 given here.
  robot.setEmp_status(2);
  robot.setLoginType(1);
  robot.setEmp_id(99);
  EXPECT_TRUE(robot.isRobot);
  EXPECT_EQ(robot.emp_status(), 0);
  EXPECT_EQ(robot.loginType(), 3);
  Emp bulk;
  // With setEmpId the robot flag stays false even for a robot's id, so code that loads this way
  // must not rely on the flag.
  bulk.setEmpId(99);  // the bulk loader does not ask
  EXPECT_FALSE(bulk.isRobot);

  // Only the id decides the order: the differing department leaves the two equal.
  Emp a, b;
  a.setEmpId(3);
  b.setEmpId(3);
  b.emp_dept = 8;
  EXPECT_EQ(a.compareByEmpId(b), 0);
  b.setEmpId(4);
  EXPECT_LT(a.compareByEmpId(b), 0);
  EXPECT_GT(b.compareByEmpId(a), 0);
  // An employee is built with a permission record, so its digits can be read without a load.
  ASSERT_TRUE(a.permission);
  EXPECT_EQ(a.permission->permissionStr(), "00000000");
}

// The presence of a shown record changes on the message thread and the
// directory queue while the screens read it: each read sees a status and a
// login type that were set (the ThreadSanitizer build sees the access).
TEST_F(RecordsTest, EmpPresenceChangesOnAnotherThreadWhileRead) {
  // The writer sets statuses 0 to 2 and login types 0 to 3, so a larger value could only come from
  // a torn or stray read.
  Emp e;
  std::thread writer([&e] {
    for (int32_t i = 0; i < 1000; ++i) {
      e.setEmp_status(i % 3);
      e.setLoginType(i % 4);
    }
  });
  for (int i = 0; i < 1000; ++i) {
    EXPECT_LT(e.emp_status(), 3);
    EXPECT_LT(e.loginType(), 4);
  }
  writer.join();
  // Read after the join, when the last round, i = 999, must stand: status 0 and login type 3.
  EXPECT_EQ(e.emp_status(), 999 % 3);
  EXPECT_EQ(e.loginType(), 999 % 4);
}

// The employee's seldom-set texts: empty until set, copied whole, and a
// reference taken to one stays good when the text changes, as a string
// member's would.
TEST_F(RecordsTest, SeldomSetEmployeeTextsReadAsStrings) {
  // These texts are kept so that unset ones read as empty. The test then checks how references,
  // copies and moves behave.
  Emp a;
  EXPECT_TRUE(a.emp_mail().empty());
  a.setSignature("");
  EXPECT_EQ(a.signature(), "");
  EXPECT_EQ(a.logoImage(), nullptr);
  a.setEmp_mail(std::string("a@example.com"));
  // Taken before the copy and the changes. It has to follow `a` through clearing and setting
  // again, so clearing must empty the string in place and not free it.
  const std::string& mail = a.emp_mail();
  Emp b = a;
  a.setEmp_mail("");
  EXPECT_EQ(mail, "");
  EXPECT_TRUE(a.emp_mail().empty());
  a.setEmp_mail("b@example.com");
  EXPECT_EQ(mail, "b@example.com");
  EXPECT_EQ(b.emp_mail(), "a@example.com");
  // The argument refers to a text inside the same object, so the setter must not invalidate it
  // before it has been copied.
  b.setEmp_tel(b.emp_mail());
  EXPECT_EQ("<" + b.emp_tel() + ">", "<a@example.com>");
  EXPECT_TRUE(b.emp_tel() == b.emp_mail());
  EXPECT_FALSE(b.emp_tel() == a.emp_mail());
  Emp c = std::move(b);
  EXPECT_EQ(c.emp_tel().size(), 13u);
  // Every seldom-set field travels with a copy and stays apart from it.
  auto picture = platform::ui::Image::filled(platform::ui::Color{1, 0, 0, 1}, platform::ui::Size{2, 2});
  // The picture and the parent department are pointers: the copy `d` refers to the same objects,
  // but clearing the field in `c` must leave the field in `d`.
  c.setLogoImage(picture);
  c.setParentDept(std::make_shared<Dept>());
  Emp d = c;
  c.setLogoImage(nullptr);
  c.setEmp_tel("");
  EXPECT_EQ(d.logoImage(), picture);
  EXPECT_NE(d.parentDept(), nullptr);
  EXPECT_EQ(d.emp_tel(), "a@example.com");
  EXPECT_EQ(c.logoImage(), nullptr);
}

// The value is kept as eight binary digits, highest bit first: 8 becomes "00001000", and that one
// digit takes away sending. Values outside one byte are cut to it, so 0x108 reads as 8 and -1 as
// 255.
TEST_F(RecordsTest, PermissionDigits) {
  struct Case {
    int value;
    const char* digits;
    bool send, hide_state, hide_part, hidden;
  };
  for (Case c : {Case{0, "00000000", true, false, false, false}, Case{8, "00001000", false, false, false, false},
                 Case{5, "00000101", true, true, false, true}, Case{255, "11111111", false, true, true, true},
                 // Masked to one byte: 0x108 reads as 8, not as nine digits.
                 Case{0x108, "00001000", false, false, false, false},
                 Case{-1, "11111111", false, true, true, true}}) {
    PermissionModel p;
    p.setPermission(c.value);
    EXPECT_EQ(p.permissionStr(), c.digits) << c.value;
    EXPECT_EQ(p.canSendMsg(), c.send) << c.value;
    EXPECT_EQ(p.hideState(), c.hide_state) << c.value;
    EXPECT_EQ(p.isHidePartInfo(), c.hide_part) << c.value;
    EXPECT_EQ(p.isHidden(), c.hidden) << c.value;
    EXPECT_FALSE(p.isHideAllInfo());
  }
  // Before any value is set there are no digits at all. Position lookups then give an empty
  // string, and the questions answer as if nothing were restricted.
  PermissionModel fresh;
  EXPECT_TRUE(fresh.canSendMsg());
  EXPECT_FALSE(fresh.isHidden());
  EXPECT_EQ(fresh.getStringByLocation(3), "");
  fresh.setPermission(2);
  // Positions count from 0 at the left: 2 is "00000010", whose 1 stands at position 6.
  EXPECT_EQ(fresh.getStringByLocation(6), "1");
}

// Covers department names in both languages and the choice between downloading a file and taking
// packets in a directory sync.
TEST_F(RecordsTest, DepartmentRecords) {
  Dept d;
  d.setDept_name("研发部");
  session_->chinese = false;
  // Unlike an employee, a department without an English name shows its Chinese one in English.
  EXPECT_EQ(d.dept_name(), "研发部");
  d.deptNameEng = "R&D";
  EXPECT_EQ(d.dept_name(), "R&D");
  EXPECT_FALSE(d.dept_emps);

  DeptInMemory m;
  m.deptName = "研发部";
  // The session is still English here, so the path given is not what comes back: first the
  // department's own name, then its English name once there is one.
  m.setDeptNameContainParent("总部/研发部");
  EXPECT_EQ(m.deptNameContainParent(), "研发部");
  m.deptNameEng = "R&D";
  EXPECT_EQ(m.deptNameContainParent(), "R&D");

  OrgSyncTypeAck ack;
  EXPECT_TRUE(ack.filePathDept.empty());
  EXPECT_EQ(ack.updateTimeDept, 0);
  ack.chooseDept(0, 2, "http://f/dept.zip", "", 100);  // no password: packets
  EXPECT_EQ(ack.syncTypeDept, 1);
  EXPECT_TRUE(ack.filePathDept.empty());
  // The same call with a password keeps the file: the type becomes 0, and the path and the stamp
  // are taken over.
  ack.chooseEmpDept(0, 2, "http://f/link.zip", "pw", 200);
  EXPECT_EQ(ack.syncTypeEmpDept, 0);
  EXPECT_EQ(ack.filePathEmpDept, "http://f/link.zip");
  EXPECT_EQ(ack.updateTimeEmpDept, 200);
}

// The debug print of a department tree goes to the log, top down.
TEST_F(RecordsTest, DepartmentDebugPrintWritesTheTreeToTheLog) {
  // The sink writes to this local vector by reference, so it is removed again below, before the
  // vector goes out of scope.
  std::vector<std::string> lines;
  store::setStoreLogSink([&](const std::string& line) { lines.push_back(line); });
  Dept top;
  top.setDept_name("总部");
  for (const char* name : {"研发部", "市场部"}) {
    auto child = std::make_shared<Dept>();
    child->setDept_name(name);
    top.child_Depts.push_back(child);
  }
  // An employee in the top department must add no line; the expected log has the three departments
  // alone, without indentation.
  top.dept_emps.emplace({std::make_shared<Emp>()});
  EXPECT_EQ(top.toString(), "总部");
  store::setStoreLogSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"********** 总部", "********** 研发部", "********** 市场部"}));
}

// Builds the fields of an incoming message. The length is passed separately from the bytes, so a
// test can claim less or more than it has filled in.
store::MsgNoticeFields fieldsOf(int32_t type, std::vector<uint8_t> content, int32_t length) {
  store::MsgNoticeFields f;
  f.msgType = type;
  f.content = std::move(content);
  // Brings the content to 1800 bytes with zeros, so the fixed offsets up to 356 exist even when a
  // test wrote just a few bytes.
  f.content.resize(1800, 0);
  f.msgLen = length;
  f.groupTime = 1700000000;
  return f;
}

// Writes text at an offset, growing the buffer when needed. The extra byte leaves a zero behind
// the text where the buffer has to grow; a buffer that is already long enough gets none.
void put(std::vector<uint8_t>& content, size_t at, const std::string& text) {
  if (content.size() < at + text.size() + 1) content.resize(at + text.size() + 1, 0);
  std::copy(text.begin(), text.end(), content.begin() + static_cast<long>(at));
}

// Stores the number with its highest byte first: 2048 becomes 00 00 08 00.
void putSize(std::vector<uint8_t>& content, size_t at, uint32_t value) {
  if (content.size() < at + 4) content.resize(at + 4, 0);
  for (int i = 0; i < 4; ++i) content[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Each message type lays out its content differently, and the offsets used here are that layout:
// text starts at 10, while a picture has its size at 0, its name at 4 and its key at 305.
TEST_F(RecordsTest, MsgNoticeContentByType) {
  std::vector<uint8_t> text(10, 0);
  put(text, 10, "hi");
  auto hi = store::buildMsgNotice(fieldsOf(0, text, 12));
  // The length counts the ten bytes before the text: 10 + 2 for "hi".
  ASSERT_TRUE(hi);
  EXPECT_EQ(hi->msgBody, "hi");
  EXPECT_EQ(hi->fileName, "");
  EXPECT_EQ(hi->fileSize, 0);
  EXPECT_EQ(hi->msgGroupTime, "1700000000");

  std::vector<uint8_t> picture;
  putSize(picture, 0, 2048);
  put(picture, 4, "photo.jpg");
  put(picture, 305, "key-305");
  auto pic = store::buildMsgNotice(fieldsOf(1, picture, 400));
  EXPECT_EQ(pic->fileName, "photo.jpg");
  EXPECT_EQ(pic->msgBody, "key-305");
  EXPECT_EQ(pic->fileSize, 2048);

  // For voice the number at offset 0 is a duration. 60 is still accepted, while 0 and 75 are out
  // of range and are replaced by 10.
  for (auto [seconds, expected] : {std::pair{75u, 10}, std::pair{0u, 10}, std::pair{60u, 60}}) {
    std::vector<uint8_t> voice;
    putSize(voice, 0, seconds);
    EXPECT_EQ(store::buildMsgNotice(fieldsOf(2, voice, 400))->fileSize, expected) << seconds;
  }

  std::vector<uint8_t> long_message;
  putSize(long_message, 10, 5000);
  put(long_message, 315, "long-key");
  put(long_message, 356, "opening words");
  // The 13 is the length of "opening words", which begins at 356. The key at 315 becomes the body
  // and the opening goes to fileName.
  auto lm = store::buildMsgNotice(fieldsOf(7, long_message, 356 + 13));
  EXPECT_EQ(lm->msgBody, "long-key");
  EXPECT_EQ(lm->fileName, "opening words");
  EXPECT_EQ(lm->fileSize, 5000);

  // A length of zero yields no notice at all, so callers must check the pointer.
  EXPECT_FALSE(store::buildMsgNotice(fieldsOf(0, text, 0)));
}

// A text that is not entirely UTF-8 keeps its readable part: an empty body
// would not be stored, and the message would be lost.
TEST_F(RecordsTest, MsgNoticeTextWithBadBytesKeepsItsReadablePart) {
  // One set of cases serves two types, because the long message's head is cleaned by the same rule
  // as a text body.
  struct Case {
    int32_t type;
    std::string bytes;
    std::string body;       // text: the body; long message: the head
  };
  // A wrong byte inside the text becomes U+FFFD, the bytes EF BF BD: after C3 a continuation byte
  // should follow, but 28 is "(", so the mark replaces C3 and "(" stays. An unfinished character
  // at the very end is dropped without a mark.
  const Case cases[] = {
      {0, "\xC3\x28", "\xEF\xBF\xBD("},                  // a stray lead byte
      {0, "caf\xE9 ok", "caf\xEF\xBF\xBD ok"},            // one Latin-1 byte
      {0, "\xE5\xA5\xBD\xE5\xA5", "\xE5\xA5\xBD"},         // the last character cut at the limit
      {7, "head \xE5\xA5", "head "},                     // a long message's head cut likewise
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> content(10, 0);
    const size_t at = c.type == 7 ? 356 : 10;
    content.resize(at, 0);
    put(content, at, c.bytes);
    // The length ends exactly behind the case's bytes, so the zeros added as padding are not part
    // of the text.
    auto n = store::buildMsgNotice(fieldsOf(c.type, content, static_cast<int32_t>(at + c.bytes.size())));
    ASSERT_TRUE(n);
    EXPECT_EQ(c.type == 7 ? n->fileName : n->msgBody, c.body) << c.bytes;
  }
}

// The id arrives in a fixed field where anything may follow the zero. Checking the whole field as
// UTF-8 would reject "g1001" for bytes that do not belong to it.
TEST_F(RecordsTest, MsgNoticeGroupIdIsCutAtItsZeroBeforeTheCheck) {
  std::vector<uint8_t> text(10, 0);
  put(text, 10, "x");
  struct Case {
    std::string bytes;
    const char* group;
  };
  // The explicit 8 is 5 letters, the zero and 2 stray bytes; without it the string would end at
  // the zero. In the last case the entire id becomes empty, for a repaired id would name a
  // different group.
  const Case cases[] = {
      {std::string("g1001\0\xff\xfe", 8), "g1001"},  // stray bytes after the zero
      {"群1001", "群1001"},
      {"g\xff", ""},  // not UTF-8 before the zero
  };
  for (const Case& c : cases) {
    auto f = fieldsOf(0, text, 11);
    f.groupId = c.bytes;
    EXPECT_EQ(store::buildMsgNotice(f)->groupId, c.group);
  }
}

// A receipt flag of 2 marks a mass message, and the source id is passed on just in that case: the
// same source id with flag 1 comes out as 0.
TEST_F(RecordsTest, MsgNoticeMassFlagsAndDefaults) {
  std::vector<uint8_t> text(10, 0);
  put(text, 10, "x");
  auto f = fieldsOf(0, text, 11);
  f.receiptFlag = 2;
  f.srcMsgId = 123456789012LL;
  auto mass = store::buildMsgNotice(f);
  EXPECT_TRUE(mass->isMassMsg);
  EXPECT_EQ(mass->srcMsgIdOfMassMsg, 123456789012LL);
  f.receiptFlag = 1;
  auto receipt = store::buildMsgNotice(f);
  EXPECT_FALSE(receipt->isMassMsg);
  EXPECT_EQ(receipt->srcMsgIdOfMassMsg, 0);
  MsgNotice fresh;
  EXPECT_EQ(fresh.groupId, "");
  EXPECT_EQ(fresh.msgGroupTime, "");
  NewMsgNotice notice;
  // Without a message the id is unset, not a default value.
  EXPECT_FALSE(notice.msgId);
  EXPECT_EQ(notice.msgType, 0);
}

// setAuth goes through one getModel() call and is read through another, so the model must be one
// shared object. The value 5 prints as sixteen binary digits.
TEST_F(RecordsTest, SessionAndSharedRecords) {
  AuthModel::getModel().setAuth(5);
  EXPECT_EQ(AuthModel::getModel().authStr(), "0000000000000101");
  EXPECT_EQ(AuthModel::getModel().auth(), 5);
  EXPECT_EQ(LanguageDisplayModel::getModel().iLanDisplay(), 0);
  LocalFileObject file;
  file.fileName = "a.pdf";
  file.fileFullPath = "/docs/a.pdf";
  EXPECT_EQ(file.previewItemTitle(), "a.pdf");
  EXPECT_EQ(file.previewItemURL(), std::filesystem::path("/docs/a.pdf"));

  // Reminders: two on one day, one on the next.
  std::vector<std::shared_ptr<helperObject>> reminders;
  // In UTC these are 10:00 and 11:00 on 1 January 2026 and 10:00 on the next day.
  for (const char* start : {"1767261600", "1767265200", "1767348000"}) {
    auto h = std::make_shared<helperObject>();
    h->start_time = start;
    reminders.push_back(h);
  }
  // The current time is in milliseconds while the start times are texts in seconds, hence the
  // factor of 1000. It is the very moment at which the first reminder starts.
  int64_t now = 1767261600LL * 1000;
  store::markReminderDays(reminders, &now);
  EXPECT_TRUE(reminders[0]->show_week.get());
  // The day heading belongs to the first reminder of a day, so the second one of 1 January goes
  // without it and the one on 2 January gets its own.
  EXPECT_FALSE(reminders[1]->show_week.get());
  EXPECT_TRUE(reminders[2]->show_week.get());
  EXPECT_TRUE(reminders[0]->is_now.get());
  EXPECT_FALSE(reminders[2]->is_now.get());
  // The day depends on the time zone: fourteen hours east of UTC this moment already falls on 2
  // January, which is why the fixture fixes the zone.
  EXPECT_EQ(store::reminderDayText("1767261600"), "2026年01月01日 星期四");
}

}  // namespace
