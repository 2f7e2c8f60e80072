// The portal's server actions. Each action of the catalogue (one row of the
// table in portal_actions.cpp) is a PortalApi made by its class name; one of
// the row's setters fills it:
//
//   auto api = PortalApi::make("REZAServerTaskListApi", delegate);
//   api->setParamList("setParamListWithUserID:pagenum:pagesize:taskType:whereresult:",
//                     {userId, 1, 20, 0, where});
//   QZRestClient::execute(api);
//
// Every setter puts its keys, then the base parameters (except where the
// row says otherwise).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/server_api.h"

namespace networks {

// One setter argument: text, number, boolean, file dictionary, raw bytes, or
// absent (which leaves its key out).
class Arg {
 public:
  Arg() = default;
  Arg(std::nullopt_t) {}
  Arg(const char* s) : value_(std::string(s)) {}
  Arg(std::string s) : value_(std::move(s)) {}
  Arg(const std::optional<std::string>& s) {
    if (s) value_ = *s;
  }
  Arg(int v) : value_(std::to_string(v)) {}
  Arg(unsigned v) : value_(std::to_string(v)) {}
  Arg(int64_t v) : value_(std::to_string(v)) {}
  Arg(bool v) : value_(std::string(v ? "1" : "0")) {}
  Arg(FileParam f) : value_(std::move(f)) {}
  Arg(Bytes b) : value_(std::move(b)) {}

  const std::optional<ParamValue>& value() const { return value_; }
  int64_t asInteger() const;

 private:
  std::optional<ParamValue> value_;
};

struct ActionEntry;

}  // namespace networks

class PortalApi : public ServerQZApi {
 public:
  // nullptr for a class name the catalogue does not have.
  static std::shared_ptr<PortalApi> make(const std::string& className,
                                         std::weak_ptr<ServerApiDelegate> delegate = {});
  // The class names of the catalogue, in table order.
  static std::vector<std::string> classNames();
  // The setter selectors of one class.
  static std::vector<std::string> setterNames(const std::string& className);

  // Fills the descriptor through one setter of its class; false (and nothing
  // changed) for an unknown setter or a wrong number of arguments, and false
  // when the call cannot be made (the mobile login's random "m" could not
  // be drawn): such a descriptor is not to be sent.
  bool setParamList(const std::string& setter, const std::vector<networks::Arg>& args);

  std::string className() const;
  int32_t accessType() const override;
  int32_t cookieType() const override;
  int32_t tag() const override { return tag_; }
  std::string serverKeyWord() const override;
  double timeout() const override;

  // The value a keyword depends on (task type, document type, isComplete ...).
  int64_t selector() const { return selector_; }

  // Used by the few actions whose rule is not plain data.
  void setTag(int32_t tag) { tag_ = tag; }
  void setKeyword(std::string keyword) { keyword_ = std::move(keyword); }
  void setTimeout(double seconds) { timeout_ = seconds; }

 private:
  explicit PortalApi(const networks::ActionEntry* entry);
  friend class ServerApi;

  const networks::ActionEntry* entry_;
  int32_t tag_;
  int64_t selector_ = 0;
  std::optional<std::string> keyword_;
  std::optional<double> timeout_;
};
