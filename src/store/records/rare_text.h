// A text field that most records leave empty: one pointer, null until a
// text is first set, instead of a whole string object in every record. It
// reads as a std::string (a constant reference, empty when unset) and takes
// strings, views and C strings. Once set, its string stays where it is for
// the field's life, as a string member's would.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace store {

class RareText {
 public:
  RareText() = default;
  RareText(const std::string& text) { assign(text); }            // NOLINT(google-explicit-constructor)
  RareText(std::string&& text) { assign(std::move(text)); }      // NOLINT(google-explicit-constructor)
  RareText(const char* text) { assign(std::string(text ? text : "")); }  // NOLINT(google-explicit-constructor)
  RareText(std::string_view text) { assign(std::string(text)); }  // NOLINT(google-explicit-constructor)
  RareText(const RareText& other) { assign(other.str()); }
  RareText(RareText&& other) noexcept = default;
  RareText& operator=(const RareText& other) {
    if (this != &other) assign(other.str());
    return *this;
  }
  RareText& operator=(RareText&& other) noexcept {
    if (this == &other) return *this;
    if (!text_) {
      text_ = std::move(other.text_);
    } else if (other.text_) {
      *text_ = std::move(*other.text_);
    } else {
      text_->clear();
    }
    return *this;
  }
  RareText& operator=(const std::string& text) {
    assign(text);
    return *this;
  }
  RareText& operator=(std::string&& text) {
    assign(std::move(text));
    return *this;
  }
  RareText& operator=(const char* text) {
    assign(std::string(text ? text : ""));
    return *this;
  }
  RareText& operator=(std::string_view text) {
    assign(std::string(text));
    return *this;
  }

  const std::string& str() const { return text_ ? *text_ : empty_text(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return str(); }    // NOLINT(google-explicit-constructor)

  bool empty() const { return !text_ || text_->empty(); }
  size_t size() const { return str().size(); }
  size_t length() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  char operator[](size_t i) const { return str()[i]; }
  std::string::const_iterator begin() const { return str().begin(); }
  std::string::const_iterator end() const { return str().end(); }
  size_t find(std::string_view what, size_t from = 0) const { return str().find(what, from); }
  size_t find(char what, size_t from = 0) const { return str().find(what, from); }
  std::string substr(size_t from = 0, size_t n = std::string::npos) const { return str().substr(from, n); }
  int compare(std::string_view other) const { return str().compare(other); }
  void clear() {
    if (text_) text_->clear();
  }
  RareText& operator+=(std::string_view more) {
    assign(str() + std::string(more));
    return *this;
  }

  friend bool operator==(const RareText& a, const RareText& b) { return a.str() == b.str(); }
  friend bool operator==(const RareText& a, std::string_view b) { return std::string_view(a.str()) == b; }
  friend bool operator==(const RareText& a, const char* b) { return a.str() == (b ? b : ""); }
  friend bool operator==(const RareText& a, const std::string& b) { return a.str() == b; }
  friend bool operator<(const RareText& a, const RareText& b) { return a.str() < b.str(); }
  friend std::string operator+(const RareText& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const RareText& b) { return a + b.str(); }
  friend std::string operator+(std::string&& a, const RareText& b) { return std::move(a) + b.str(); }
  friend std::string operator+(const RareText& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const RareText& b) { return a + b.str(); }
  friend std::string operator+(const RareText& a, char b) { return a.str() + b; }
  friend std::string operator+(char a, const RareText& b) { return a + b.str(); }
  friend std::string operator+(const RareText& a, const RareText& b) { return a.str() + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const RareText& t) { return out << t.str(); }

 private:
  static const std::string& empty_text() {
    static const std::string empty;
    return empty;
  }
  void assign(std::string text) {
    if (text_) {
      *text_ = std::move(text);
    } else if (!text.empty()) {
      text_ = std::make_unique<std::string>(std::move(text));
    }
  }

  std::unique_ptr<std::string> text_;
};

// A block of fields that most records never set, held by one pointer:
// null until the first is set, copied with its record as a member would be.
template <typename T>
class CopiedBox {
 public:
  CopiedBox() = default;
  CopiedBox(const CopiedBox& other) : block_(other.block_ ? std::make_unique<T>(*other.block_) : nullptr) {}
  CopiedBox(CopiedBox&& other) noexcept = default;
  CopiedBox& operator=(const CopiedBox& other) {
    if (this != &other) block_ = other.block_ ? std::make_unique<T>(*other.block_) : nullptr;
    return *this;
  }
  CopiedBox& operator=(CopiedBox&& other) noexcept = default;

  explicit operator bool() const { return block_ != nullptr; }
  const T* operator->() const { return block_.get(); }
  // Makes the block when there is none yet.
  T& made() {
    if (!block_) block_ = std::make_unique<T>();
    return *block_;
  }

 private:
  std::unique_ptr<T> block_;
};

}  // namespace store
