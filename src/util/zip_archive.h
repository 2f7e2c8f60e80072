// Password-protected zip archives (the zip format's traditional encryption,
// as minizip writes and reads it).
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace util {

// Writes a new archive (replacing a file at the path) with each source file
// stored under its entry name, deflated at the default level. Returns the
// number of entries written before the first failure; the caller compares
// it with sources.size().
size_t writeZipArchive(const std::filesystem::path& archive, const std::string& password,
                       const std::vector<std::pair<std::string, std::filesystem::path>>& sources);

enum class ExtractResult {
  kOk,
  kCannotOpen,       // missing or not a zip archive
  kUnexpectedEntry,  // an entry name that is not one of the expected plain base names
  kEmpty,            // no entries at all
  kFailed,           // wrong password, damaged data or a write error
};

// Extracts an archive whose entries must all be among the expected names,
// each a plain base name. Entries go first into a fresh temporary folder
// inside destination and only then, once every entry has been read and its
// checksum verified, replace the files of the same names in destination.
// Nothing in destination changes unless the result is kOk. The entries
// together may unpack to no more than the bound of FetchKind::
// kUnpackedArchive, each to no more than it tells: the writing stops there
// (kFailed). With a password every entry must be enciphered (kFailed).
ExtractResult extractZipArchive(const std::filesystem::path& archive, const std::string& password,
                                const std::filesystem::path& destination,
                                const std::set<std::string>& expectedNames);
// The same with the accepted names told by a predicate; an entry name must
// still be a plain base name (no folder, no parent, no absolute path).
ExtractResult extractZipArchive(const std::filesystem::path& archive, const std::string& password,
                                const std::filesystem::path& destination,
                                const std::function<bool(const std::string& name)>& accepted);

}  // namespace util
