// Where the gesture pattern lives: the keychain item "gesturePasscode" of
// the user holds a salted, slow digest of the pattern text
// ("pbkdf2-sha256$<rounds>$<salt hex>$<digest hex>", PBKDF2-HMAC-SHA256), and
// the item "gesturePasscodeFailures" counts the wrong drawings in a row, so
// the count survives closing and reopening the lock. A digest left by an
// older build (32 hex digits of MD5) is still accepted and is replaced by a
// new digest the first time the pattern is drawn right.
#pragma once

#include <optional>
#include <string>

namespace shell::gesture {

std::string makeDigest(const std::string& pattern);
// Compares in constant time; false for a malformed digest.
bool digestMatches(const std::string& pattern, const std::string& digest);

std::optional<std::string> storedDigest(const std::string& userid);
bool storePattern(const std::string& userid, const std::string& pattern);
// True when the pattern is right; a legacy digest is upgraded then.
bool verifyPattern(const std::string& userid, const std::string& pattern);
// Deletes the pattern and the failure count.
void wipe(const std::string& userid);

int failureCount(const std::string& userid);
void setFailureCount(const std::string& userid, int count);

}  // namespace shell::gesture
