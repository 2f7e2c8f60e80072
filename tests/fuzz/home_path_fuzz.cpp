// Feeds arbitrary names and paths to the home-path plug-in's checks over a
// tree with links that lead out, loop and lead back. Whatever is accepted
// lies below the root once the links are followed, and deleting it (as the
// plug-in does) leaves the root and everything outside it in place.
// The first byte picks the check: a folder path, an item path, or a
// deletion of a name in a folder ("folder\nname"); paths are taken below
// the root unless the byte's fourth bit is set.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "hybrid/plugins/home_path_plugin.h"

namespace fs = std::filesystem;

namespace {

struct Tree {
  fs::path root;
  fs::path realRoot;
  fs::path outside;
};

void touch(const fs::path& file) { std::ofstream(file) << "x"; }

// The tree, made again whenever an input took something from it.
void build(const Tree& t) {
  std::error_code ec;
  fs::create_directories(t.root / "keep/sub", ec);
  fs::create_directories(t.outside / "victim", ec);
  if (!fs::exists(t.root / "keep/sub/f.txt", ec)) touch(t.root / "keep/sub/f.txt");
  if (!fs::exists(t.outside / "victim/f.txt", ec)) touch(t.outside / "victim/f.txt");
  if (!fs::exists(fs::symlink_status(t.root / "out", ec))) fs::create_directory_symlink(t.outside, t.root / "out", ec);
  if (!fs::exists(fs::symlink_status(t.root / "loop", ec))) fs::create_symlink("loop", t.root / "loop", ec);
  if (!fs::exists(fs::symlink_status(t.root / "keep/up", ec))) fs::create_directory_symlink("../..", t.root / "keep/up", ec);
  if (!fs::exists(fs::symlink_status(t.root / "self", ec))) fs::create_directory_symlink(".", t.root / "self", ec);
}

const Tree& tree() {
  static const Tree t = [] {
    const fs::path home = fuzzsupport::scratchHome("home-path");
    Tree made{home / "Documents/WebFiles", {}, home / "outside"};
    build(made);
    made.realRoot = fs::canonical(made.root);
    return made;
  }();
  return t;
}

bool below(const fs::path& base, const fs::path& inner, bool baseCounts) {
  const fs::path rel = inner.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return false;
  return baseCounts || rel != ".";
}

void intact(const Tree& t, const std::string& input) {
  std::error_code ec;
  if (!fs::is_directory(t.root, ec)) fuzzsupport::fail("the root went", input);
  if (!fs::exists(t.outside / "victim/f.txt", ec)) fuzzsupport::fail("a file outside the root went", input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  tree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Tree& t = tree();
  const std::string root = t.root.string();
  std::string text = input.substr(1);
  std::string name;
  const int check = data[0] % 3;
  if (check == 2) {
    const size_t cut = text.find('\n');
    if (cut == std::string::npos) return 0;
    name = text.substr(cut + 1);
    text.resize(cut);
  }
  const std::string path = (data[0] & 8) ? text : root + "/" + text;
  std::optional<std::string> accepted;
  hybrid::PathUse use = hybrid::PathUse::kItem;
  if (check == 0) {
    use = hybrid::PathUse::kFolder;
    accepted = hybrid::pathInsideRoot(root, path, use);
  } else if (check == 1) {
    accepted = hybrid::pathInsideRoot(root, path, use);
  } else {
    // The deletion's own steps: the folder, the name, the item below it.
    auto folder = hybrid::pathInsideRoot(root, path, hybrid::PathUse::kFolder);
    if (folder && hybrid::isSafeName(name, true)) {
      accepted = hybrid::pathInsideRoot(root, *folder + "/" + name, use);
    }
  }
  if (!accepted) return 0;
  const fs::path got(*accepted);
  if (got.lexically_normal() != got || (got.string().size() > 1 && got.string().back() == '/')) {
    fuzzsupport::fail("an accepted path is not in its plain form", input);
  }
  const bool rootCounts = use == hybrid::PathUse::kFolder;
  if (!below(t.root, got, rootCounts)) fuzzsupport::fail("an accepted path lies outside the root", input);
  std::error_code ec;
  const fs::path real = rootCounts ? fs::weakly_canonical(got, ec) : fs::weakly_canonical(got.parent_path(), ec) / got.filename();
  if (!ec && !below(t.realRoot, real, rootCounts)) fuzzsupport::fail("an accepted path leads outside the root", input);
  if (check == 2) {
    fs::remove_all(got, ec);
    intact(t, input);
    build(t);
  }
  return 0;
}
