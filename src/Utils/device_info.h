// Facts of the device that requests and screens use: an identifier made
// from the network hardware address, the stored push token, the screen's
// size and density, high-density picture paths, the carrier and the free
// memory, and the machine identifier with its readable model name (the
// "phonemodel" of every portal request).
#pragma once

#include <optional>
#include <string>

class DeviceInfo {
 public:
  // Twelve upper-case hexadecimal digits of the first network interface
  // with a hardware address ("en0" when there is one); nothing without one.
  static std::optional<std::string> MacAddress();
  static std::string MD5(const std::string& text);
  // MD5 of the hardware address; nothing when it cannot be read.
  static std::optional<std::string> getUDID();
  static std::optional<std::string> getMHID() { return getUDID(); }
  static bool compareUDID() { return true; }
  static std::string getSeriaNum() { return "error_seralnumber"; }
  // The stored "deviceToken" as text, "(null)" when none is stored.
  static std::string getDeviceToken();
  // "640*1136": the screen's pixel size.
  static std::string getDeviceSize();
  static bool IsRetinaDisplay();
  // The "@2x" variant of a picture path when high-density resources are
  // switched on ("UseRetinaResources" of the interface options), the screen
  // is of density 2 and the file exists; else the path unchanged.
  static std::string resultHighOrLowImagePath(const std::string& path);
  static std::string result2xImagePath(const std::string& name);

  // The machine identifier ("iPhone6,1"; here the kernel's machine name),
  // read once.
  static std::string platform();
  // The model name of the identifier: the table of known devices, else
  // "Unknown iPhone", "Unknown iPad" or "Unknown iPod" by its beginning,
  // "Simulator" for "i386" and "x86_64", else the identifier itself.
  static std::string platformString();
  static std::string platformStringFor(const std::string& machine);

  // Mobile country and network code of the carrier; "WIFI" without one.
  static std::string cellularProvider();
  // Free memory in MiB (2147483647.0 when it cannot be read).
  static double availableMemory();
};
