// The phone part of the device: what the application hands to the dialler.
// A "tel:" address the application opens (directly, or loaded into a web
// view, which hands it on as the device's web view does) reaches the phone,
// which records the number in order, so that a test can assert on it and
// the console prints it ("opened: tel:…"). A device without a phone part
// (an iPod, a tablet without cellular) is the mode tests switch on: it
// cannot open "tel:" addresses and dials nothing.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Telephone {
 public:
  static Telephone& shared();

  Telephone() = default;
  Telephone(const Telephone&) = delete;
  Telephone& operator=(const Telephone&) = delete;

  // Whether the address is one for the phone: "tel:" or "telprompt:" (any
  // case), with or without "//".
  static bool isPhoneAddress(const std::string& url);
  // The number an address dials ("tel://+86 10-1234" -> "+86 10-1234"),
  // empty when it names none.
  static std::string numberOf(const std::string& url);

  bool canCall() const;
  // The stand-in's device side: with (the default) or without a phone part.
  void setCanCall(bool canCall);

  // Dials the address's number: false, and nothing recorded, without a
  // phone part or a number.
  bool dial(const std::string& url);
  // The numbers dialled, oldest first.
  std::vector<std::string> dialled() const;

  // Back to a fresh device with a phone part (tests).
  void reset();

 private:
  mutable std::mutex mutex_;
  bool can_call_ = true;
  std::vector<std::string> dialled_;
};

}  // namespace platform
