// Folders and files that the application makes are private to the user
// whatever the creation mask, and an old home folder is tightened.
#include "platform/private_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "support/private_modes.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::modeOf;
using testsupport::ScopedUmask;
using testsupport::TempDir;

// Works on real files in a temporary folder and reads their modes back. Folders made by the
// helpers come out as 0700 and files as 0600, and a folder that was already there keeps its mode.
// Opening or ensuring an existing file tightens its mode without losing its content. The second
// test applies the same rule to a whole existing tree, where symbolic links must not carry the
// change outside it.
TEST(PrivateFilesTest, FoldersAndFilesAreMadePrivateUnderAPermissiveMask) {
  // With mask 022 the system defaults would leave files and folders readable by others, so a
  // helper relying on the mask would fail here.
  ScopedUmask mask(022);
  TempDir dir;
  fs::create_directories(dir / "shared");
  fs::permissions(dir / "shared", fs::perms(0755));

  // Only the missing levels a and b are created, and both must be private, not just the last one.
  ASSERT_TRUE(platform::createPrivateDirectories(dir / "shared/a/b"));
  EXPECT_EQ(modeOf(dir / "shared/a"), 0700);
  EXPECT_EQ(modeOf(dir / "shared/a/b"), 0700);
  EXPECT_EQ(modeOf(dir / "shared"), 0755);  // not ours to change
  // Folders that already exist count as success, so the call can be repeated.
  EXPECT_TRUE(platform::createPrivateDirectories(dir / "shared/a/b"));
  testsupport::writeFile(dir / "blocker", "x");
  // A regular file in the middle of the path makes creation fail.
  EXPECT_FALSE(platform::createPrivateDirectories(dir / "blocker/inner"));

  // Every writing mode creates 0600; appending to an old file tightens it.
  for (const char* mode : {"w", "wb", "a", "a+", "w+"}) {
    SCOPED_TRACE(mode);
    const fs::path path = dir / (std::string("new-") + mode);
    std::FILE* f = platform::openPrivateFile(path, mode);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fputs("line\n", f) >= 0, true);
    std::fclose(f);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(testsupport::readFile(path), "line\n");
  }
  testsupport::writeFile(dir / "old.log", "kept\n");
  fs::permissions(dir / "old.log", fs::perms(0644));
  std::FILE* f = platform::openPrivateFile(dir / "old.log", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("more\n", f);
  std::fclose(f);
  EXPECT_EQ(modeOf(dir / "old.log"), 0600);
  EXPECT_EQ(testsupport::readFile(dir / "old.log"), "kept\nmore\n");
  // Reading does not create a missing file; the result is null.
  EXPECT_EQ(platform::openPrivateFile(dir / "absent", "r"), nullptr);
  // "x" is not an accepted mode on its own, so nothing is opened.
  EXPECT_EQ(platform::openPrivateFile(dir / "old.log", "x"), nullptr);

  EXPECT_TRUE(platform::ensurePrivateFile(dir / "empty.sqlite"));
  EXPECT_EQ(modeOf(dir / "empty.sqlite"), 0600);
  EXPECT_EQ(fs::file_size(dir / "empty.sqlite"), 0u);
  EXPECT_TRUE(platform::ensurePrivateFile(dir / "old.log"));  // existing content untouched
  EXPECT_EQ(testsupport::readFile(dir / "old.log"), "kept\nmore\n");
  EXPECT_FALSE(platform::ensurePrivateFile(dir / "shared"));  // a folder is no file
}

TEST(PrivateFilesTest, AnOldHomeIsTightenedWithoutFollowingLinksOutOfIt) {
  TempDir dir;
  const fs::path home = dir / "home";
  fs::create_directories(home / "Documents/1001/logo");
  testsupport::writeFile(home / "Documents/1001/orvix.sqlite", "db");
  testsupport::writeFile(home / "Documents/Orvix.log", "log");
  testsupport::writeFile(home / "run.sh", "#!/bin/sh\n");
  fs::create_directories(dir / "outside");
  testsupport::writeFile(dir / "outside/shared.txt", "not ours to hide");
  // The modes are set explicitly, so the starting point is open to others whatever mask the test
  // runs under.
  for (const auto& p : {home, home / "Documents", home / "Documents/1001", home / "Documents/1001/logo",
                        dir / "outside"}) {
    fs::permissions(p, fs::perms(0755));
  }
  for (const auto& p : {home / "Documents/1001/orvix.sqlite", home / "Documents/Orvix.log",
                        dir / "outside/shared.txt"}) {
    fs::permissions(p, fs::perms(0644));
  }
  // Tightening clears the bits for group and others and leaves the owner's: 0755 becomes 0700, so
  // the script can still be run.
  fs::permissions(home / "run.sh", fs::perms(0755));
  // Changing the mode through a link changes its target, so a walk that followed these two would
  // alter files outside the home. The modes of outside and shared.txt are checked for that
  // afterwards.
  fs::create_symlink(dir / "outside", home / "linked-folder");
  fs::create_symlink(dir / "outside/shared.txt", home / "linked-file");

  platform::tightenPrivateTree(home);

  EXPECT_TRUE(testsupport::entriesOpenToOthers(home).empty())
      << testing::PrintToString(testsupport::entriesOpenToOthers(home));
  EXPECT_EQ(modeOf(home / "Documents/1001/logo"), 0700);
  EXPECT_EQ(modeOf(home / "Documents/1001/orvix.sqlite"), 0600);
  EXPECT_EQ(modeOf(home / "run.sh"), 0700);  // the owner's bits stay
  EXPECT_EQ(modeOf(dir / "outside"), 0755);
  EXPECT_EQ(modeOf(dir / "outside/shared.txt"), 0644);
  platform::tightenPrivateTree(dir / "absent");  // nothing to do, no failure
}

}  // namespace
