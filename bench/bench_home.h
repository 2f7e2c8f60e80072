// Where a benchmark program keeps its data: a home folder of its own for
// the run, and the store signed in as user "1".
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/paths.h"
#include "store/store_env.h"

namespace bench {

// A fresh folder named for the program and the process under the system's
// temporary folder, made the application's home; the program removes it.
inline std::filesystem::path makeBenchHome(const std::string& program) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / (program + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  platform::Paths::setHomeFolder(home);
  return home;
}

class BenchUser : public store::SessionContext {
 public:
  std::string currentUserId() const override { return "1"; }
};

// The store's signed-in user is "1", with its folder in the home.
inline void signInBenchUser() {
  store::setSessionContext(std::make_shared<BenchUser>());
  std::filesystem::create_directories(store::userFolder("1"));
}

}  // namespace bench
