// The seams through which the utilities and the stores reach the session
// layer, answered by the connection object: util::ImServices,
// store::SessionContext, the side stores' store::SideServices and the
// directory's store::DirectoryConn.
#pragma once

#include <memory>

#include "store/directory/directory_conn.h"

namespace session {

// Installs the session's ImServices, SessionContext and SideServices
// (getConn does this when it creates the connection object).
void installSessionServices();
// Back to the defaults of the layers below (destroyConn).
void uninstallSessionServices();
// The in-memory directory of the connection object, for the directory
// store of the main database object (OrgDAO::setConn).
std::shared_ptr<store::DirectoryConn> directoryConn();
// The connection's answers to the conversation store (msg_alerts.cpp).
void installMessageConvConn();
void uninstallMessageConvConn();

}  // namespace session
