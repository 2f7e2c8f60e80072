#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--once") != 0) {
      std::fprintf(stderr, "tormi: unknown argument: %s\n", argv[i]);
      return 2;
    }
  }
  return 0;
}
