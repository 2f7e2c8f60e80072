// What every IM run of the command line does before its login: the
// password read from its file, and the server's own public key (a server
// of one's own, such as the test server) put in the home.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "app/options.h"

namespace app {

// Codes of "com_tormi_orvix_im_login" that come from this side, not from
// the server's login answer.
inline constexpr int kLoginNotSent = 1;
inline constexpr int kLoginNoAnswer = 5;
// How long a logout waits for the server to answer and close the link.
inline constexpr auto kLogoutAnswerWait = std::chrono::seconds(2);

// The password of --password-file without its line end; nothing, with one
// line on standard error, when the file cannot be read.
std::optional<std::string> readPasswordFile(const Options& options);

// Copies --server-key into the home as the key the engine reads; true
// when none was given. A failure is one line on standard error.
bool installServerKey(const Options& options);

// "HOST:PORT" of the access server the user database names.
std::string accessServerOf(const Options& options);

}  // namespace app
