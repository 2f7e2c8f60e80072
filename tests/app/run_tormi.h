// Runs the application's executable with arguments and takes its exit
// status and everything it wrote (standard output and error together).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/bounded_wait.h"

namespace apptest {

struct Run {
  int status;
  std::string output;
};

inline Run runTormi(const std::string& args) {
  // A run that does not end within 30 s is killed (status 124).
  std::string cmd = testsupport::withTimeLimit(std::string(TORMI_EXECUTABLE) + " " + args) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace apptest
