// What the fuzz targets share: a scratch home folder per process, trace
// lines kept off the fuzzer's report, and a way to report a broken promise
// as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/debug_log.h"
#include "platform/paths.h"

namespace fuzzsupport {

// A fresh folder under the temporary folder, made the home folder, removed
// when the process exits normally.
inline std::filesystem::path scratchHome(const std::string& name) {
  static std::filesystem::path made;
  if (!made.empty()) return made;
  std::string pattern = (std::filesystem::temp_directory_path() / ("orvix-fuzz-" + name + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) std::abort();
  made = pattern;
  platform::Paths::setHomeFolder(made);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  return made;
}

// Every request libcurl makes goes to a closed local port: no input can make
// a target reach another machine or a service of this one.
inline void blockNetwork() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    setenv(name, "http://127.0.0.1:9", 1);
  }
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
}

// Trace lines go nowhere: millions of inputs would fill the disk and drown
// the fuzzer's own report.
inline void quietLogs() {
  platform::DebugLog::setSink([](std::string_view) {});
  blockNetwork();
}

// A finding that is not a crash: reported with the input, then aborted so
// the fuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "finding: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

}  // namespace fuzzsupport
