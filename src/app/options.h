// The application's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  std::string home;       // --home DIR: the application's home folder
  std::string settings;   // --settings FILE: deployment settings
  std::string resources;  // --resources DIR: the shipped resources
  bool once = false;      // --once: run what is queued, then exit
  bool console = false;   // --console: the screens as text, driven from standard input
  bool help = false;
};

// Nothing, with *error set to one line, when the arguments are not valid.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error);
const char* usage();

}  // namespace app
