// The contacts tab made before the login (the portal builds its tabs as the
// login starts): it shows the user's directory once the login has received
// its offline messages, also when nothing in the directory changed since
// the last run, so no change is announced.
#include <gtest/gtest.h>

#include "org/directory_tree.h"
#include "org/new_org_view_controller.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "support/screen_fixture.h"

namespace {

class ContactsTabBeforeLogin : public testsupport::ImScreenFixture {};

TEST_F(ContactsTabBeforeLogin, ShowsTheDirectoryOnceTheLoginHasItsMessages) {
  // As at start-up: the user's database is not open yet.
  auto db = OrvixDAO::getDatabase();
  db->closeSqliteDatabase();
  db->setLastUserId("");
  auto tab = std::make_shared<NewOrgViewController>();
  showRoot(tab);
  settle();
  EXPECT_TRUE(tab->itemArray().empty());
  // The login opens it and ends its offline phase.
  db->initDatabase(std::to_string(userId()));
  session::postImNotification("RCV_OFFLINE_MSG_NOTIFICATION", 31);
  settle();
  ASSERT_FALSE(tab->itemArray().empty());
  EXPECT_EQ(org::entryName(tab->itemArray().front()), "演示科技有限公司");
}

}  // namespace
