#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/options.h"

int main(int argc, char** argv) {
  // What the application writes (databases, logs, keys, received files) is
  // private to the user: folders 0700, files 0600, whichever code makes them.
  umask(077);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parseOptions(args, &error);
  if (!options) {
    std::fprintf(stderr, "tormi: %s\n%s\n", error.c_str(), app::usage());
    return 2;
  }
  if (options->help) {
    std::printf("%s\n", app::usage());
    return 0;
  }
  return app::runApplication(*options);
}
