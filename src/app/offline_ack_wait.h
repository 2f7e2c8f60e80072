// The wait, at a logout the application starts on its own (the end of
// --once, quitting the console, Ctrl-C, SIGTERM), for the receive
// acknowledgements of the offline messages still going out.
#pragma once

#include <ostream>

class conn;

namespace app {

// Lets the acknowledgement sender finish, up to a bound, reporting how far
// it is on `out`; then says how many offline messages were acknowledged.
// False when some were not sent (the server delivers them again).
bool waitForOfflineAcks(conn& c, std::ostream& out);

// A logout that comes while a logged-in session still receives its
// offline messages lets that phase end first, up to a bound: its
// acknowledgements only start once it has.
void waitForOfflinePhase(conn& c);

}  // namespace app
