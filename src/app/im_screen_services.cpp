#include "app/im_screen_services.h"

#include "session/conn.h"
#include "store/conv/orvix_dao.h"

namespace app {

int ImScreenServices::allUnreadCount() { return OrvixDAO::getDatabase()->getAllNumNotReadedMessge(); }

int ImScreenServices::userStatus() { return conn::getConn()->userStatus.load(); }

int ImScreenServices::connectionState() { return conn::getConn()->connStatus(); }

}  // namespace app
