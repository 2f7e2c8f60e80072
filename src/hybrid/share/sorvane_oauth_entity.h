// The sign-ins kept between runs for the QQ and Sina Weibo services.
#pragma once

#include <optional>
#include <string>

namespace hybrid::share {

// The stored QQ and Sina Weibo users: names, genders and expiry dates in the
// preferences, the tokens in the keychain only.
class SorvaneOAuthEntity {
 public:
  static SorvaneOAuthEntity& shared();

  std::string qq_uid() const;
  void setQq_uid(const std::string& v);
  int qq_gender() const;
  void setQq_gender(int v);
  std::string qq_nick() const;
  void setQq_nick(const std::string& v);
  std::string qq_token() const;
  void setQq_token(const std::string& v);
  std::optional<double> qq_expiredate() const;
  void setQq_expiredate(std::optional<double> v);

  std::string sina_uid() const;
  void setSina_uid(const std::string& v);
  int sina_gender() const;
  void setSina_gender(int v);
  std::string sina_nick() const;
  void setSina_nick(const std::string& v);
  std::string sina_token() const;
  void setSina_token(const std::string& v);
  std::optional<double> sina_expiredate() const;
  void setSina_expiredate(std::optional<double> v);

  void clearQQ();
  void clearSina();
};

}  // namespace hybrid::share
