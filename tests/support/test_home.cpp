// Linked into every test program: before its first test the program gets a
// home folder of its own, a fresh private temporary folder, removed at its
// end. Without it the platform's default home is the user's own
// (~/.local/share/...): tests would read what an earlier run, or the
// application itself, left there (a cached picture, stored settings), and
// leave their files behind for the next run. Tests that need a home of
// their own still set one, and put this one back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/paths.h"

namespace testsupport {
namespace {

class TestHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvix-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("test home");
      std::abort();
    }
    folder_ = pattern;
    platform::Paths::setHomeFolder(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path folder_;
};

// Environments registered before main() are set up when the tests run,
// after every static object of the program exists.
[[maybe_unused]] ::testing::Environment* const g_test_home =
    ::testing::AddGlobalTestEnvironment(new TestHome);

}  // namespace
}  // namespace testsupport
