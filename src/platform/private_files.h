// Files and folders private to the user who runs the application: what it
// keeps (databases, logs, keys, received files) is nobody else's to read.
// Folders are made 0700 and files 0600; an existing file that is opened
// here loses any group and other permission bits it had.
#pragma once

#include <cstdio>
#include <filesystem>

namespace platform {

// Makes the folder and every missing folder above it, each 0700; folders
// that exist keep their modes. True when the folder exists afterwards.
bool createPrivateDirectories(const std::filesystem::path& folder);

// fopen with the modes "r", "w", "a" (each optionally with "b" and "+"):
// a file it creates is 0600 from the first byte on.
std::FILE* openPrivateFile(const std::filesystem::path& path, const char* mode);

// Creates an empty file 0600 when none exists (a database that SQLite will
// fill; its journals take the database file's mode). True when the path
// holds a file afterwards.
bool ensurePrivateFile(const std::filesystem::path& path);

// Removes the group and other permission bits from the folder and from
// every folder and file below it. Symbolic links are neither followed nor
// changed, so nothing outside the folder is touched; entries owned by
// someone else are left alone.
void tightenPrivateTree(const std::filesystem::path& folder);

}  // namespace platform
