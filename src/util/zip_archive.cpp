#include "util/zip_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

#include "util/safe_path.h"

namespace util {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

bool fileCrc32(const std::filesystem::path& path, uLong& crc, uint64_t& size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> chunk(kChunkBytes);
  crc = crc32(0L, Z_NULL, 0);
  size = 0;
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(got));
    size += got;
  }
  return !in.bad();
}

bool addEntry(zipFile zf, const std::string& password, const std::string& name,
              const std::filesystem::path& source) {
  uLong crc = 0;
  uint64_t size = 0;
  if (!fileCrc32(source, crc, size)) return false;
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  const int zip64 = size >= 0xFFFFFFFFull ? 1 : 0;
  if (zipOpenNewFileInZip3_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, password.empty() ? nullptr : password.c_str(),
                              crc, zip64) != ZIP_OK) {
    return false;
  }
  std::ifstream in(source, std::ios::binary);
  std::vector<char> chunk(kChunkBytes);
  bool ok = static_cast<bool>(in);
  while (ok && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<unsigned>(in.gcount());
    if (got > 0 && zipWriteInFileInZip(zf, chunk.data(), got) != ZIP_OK) ok = false;
  }
  if (in.bad()) ok = false;
  return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

// Reads the current entry into the file; false on any read, checksum or
// write error.
bool extractCurrent(unzFile uf, const std::string& password, const std::filesystem::path& target) {
  if (unzOpenCurrentFilePassword(uf, password.empty() ? nullptr : password.c_str()) != UNZ_OK) {
    return false;
  }
  std::FILE* out = std::fopen(target.c_str(), "wb");
  bool ok = out != nullptr;
  std::vector<char> chunk(kChunkBytes);
  while (ok) {
    const int got = unzReadCurrentFile(uf, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) ok = false;
    if (got <= 0) break;
    if (std::fwrite(chunk.data(), 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
      ok = false;
    }
  }
  if (out && std::fclose(out) != 0) ok = false;
  // Closing reports a checksum mismatch (a wrong password shows up here).
  if (unzCloseCurrentFile(uf) != UNZ_OK) ok = false;
  return ok;
}

struct TempFolder {
  std::filesystem::path path;
  ~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

size_t writeZipArchive(const std::filesystem::path& archive, const std::string& password,
                       const std::vector<std::pair<std::string, std::filesystem::path>>& sources) {
  zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  if (zf == nullptr) return 0;
  size_t written = 0;
  for (const auto& [name, source] : sources) {
    if (!addEntry(zf, password, name, source)) break;
    ++written;
  }
  if (zipClose(zf, nullptr) != ZIP_OK && written == sources.size() && written > 0) --written;
  return written;
}

ExtractResult extractZipArchive(const std::filesystem::path& archive, const std::string& password,
                                const std::filesystem::path& destination,
                                const std::set<std::string>& expectedNames) {
  unzFile uf = unzOpen64(archive.c_str());
  if (uf == nullptr) return ExtractResult::kCannotOpen;
  struct Closer {
    unzFile f;
    ~Closer() { unzClose(f); }
  } closer{uf};

  // First pass: every entry name must be one of the expected plain names.
  std::vector<std::string> names;
  for (int status = unzGoToFirstFile(uf); status == UNZ_OK; status = unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    char name[512];
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      return ExtractResult::kUnexpectedEntry;
    }
    const std::string entry(name);
    if (!isSafeFileComponent(entry) || expectedNames.count(entry) == 0) {
      return ExtractResult::kUnexpectedEntry;
    }
    names.push_back(entry);
  }
  if (names.empty()) return ExtractResult::kEmpty;

  std::string pattern = (destination / ".unzip-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return ExtractResult::kFailed;
  TempFolder temp{pattern};

  // Second pass: extract into the temporary folder.
  size_t index = 0;
  for (int status = unzGoToFirstFile(uf); status == UNZ_OK; status = unzGoToNextFile(uf), ++index) {
    if (index >= names.size() || !extractCurrent(uf, password, temp.path / names[index])) {
      return ExtractResult::kFailed;
    }
  }
  // Everything read and verified: move into place.
  std::error_code ec;
  for (const auto& name : std::set<std::string>(names.begin(), names.end())) {
    std::filesystem::rename(temp.path / name, destination / name, ec);
    if (ec) return ExtractResult::kFailed;
  }
  return ExtractResult::kOk;
}

}  // namespace util
