/*
 * Decides which addresses belong to the phone and records the numbers dialled. dial() takes the
 * number from numberOf(), which relies on isPhoneAddress(), and stores it only while calls are
 * possible; the mutex guards that switch and the list.
 */
#include "platform/telephone.h"

#include <cctype>

#include "platform/installed_applications.h"

namespace platform {

Telephone& Telephone::shared() {
  static Telephone phone;
  return phone;
}

bool Telephone::isPhoneAddress(const std::string& url) {
  const std::string scheme = InstalledApplications::schemeOf(url);
  return scheme == "tel" || scheme == "telprompt";
}

std::string Telephone::numberOf(const std::string& url) {
  if (!isPhoneAddress(url)) return {};
  // The scheme check has passed, so the text after the first colon is the number part.
  std::string rest = url.substr(url.find(':') + 1);
  if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
  bool digit = false;
  for (const char c : rest) digit = digit || std::isdigit(static_cast<unsigned char>(c));
  return digit ? rest : std::string();
}

bool Telephone::canCall() const {
  std::lock_guard lock(mutex_);
  return can_call_;
}

void Telephone::setCanCall(bool canCall) {
  std::lock_guard lock(mutex_);
  can_call_ = canCall;
}

bool Telephone::dial(const std::string& url) {
  const std::string number = numberOf(url);
  std::lock_guard lock(mutex_);
  if (!can_call_ || number.empty()) return false;
  dialled_.push_back(number);
  return true;
}

std::vector<std::string> Telephone::dialled() const {
  std::lock_guard lock(mutex_);
  return dialled_;
}

void Telephone::reset() {
  std::lock_guard lock(mutex_);
  can_call_ = true;
  dialled_.clear();
}

}  // namespace platform
