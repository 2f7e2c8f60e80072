/*
 * Packs files into a zip archive and unpacks one again, using minizip for the container alone:
 * compression, enciphering and CRC are done here, on raw entries. Writing takes each source
 * through deflate, then the cipher, then minizip; extraction undoes these in reverse. Extraction
 * walks the archive twice: first over names and told sizes, before anything is unpacked, then to
 * unpack each entry into a temporary folder. The second walk relies on meeting the entries in the
 * order the first noted them. Only then are files moved into place, with an undo for a move that
 * fails.
 */
#include "util/zip_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/private_files.h"
#include "util/http_fetch.h"
#include "util/safe_path.h"
#include "util/zip_crypto.h"

namespace util {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;
// Bit 0 of an entry's flags marks it as enciphered.
constexpr int kEncryptedFlag = 1;

// Reads the whole file in chunks. The last read comes up short and ends the loop, but its bytes
// still count: 100 KiB is taken as 64 and then 36. bad() tells a read error from a plain end of
// file; an empty file gives CRC 0 and size 0.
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

zip_fileinfo nowInfo() {
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  // tm_year counts from 1900, so 124 becomes 2024; tm_mon goes over unchanged, as both sides count
  // months from 0.
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return info;
}

// Deflates (raw) the source, enciphers it when there is a password, and
// hands the bytes to minizip as a raw entry.
bool addEntry(zipFile zf, const std::string& password, const std::string& name,
              const std::filesystem::path& source) {
  uLong crc = 0;
  uint64_t size = 0;
  // A full reading of the source before the one that compresses it: the cipher's header carries
  // CRC bytes and precedes the data, and the size decides on the zip64 form when the entry is
  // opened. The source must not change between the two readings, or the stored CRC and size would
  // not fit the data.
  if (!fileCrc32(source, crc, size)) return false;
  std::optional<ZipCrypto> crypto;
  if (!password.empty()) crypto.emplace(password);

  zip_fileinfo info = nowInfo();
  if (zipOpenNewFileInZip4_64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, /*raw=*/1, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, /*versionMadeBy=*/0,
                              crypto ? kEncryptedFlag : 0, size >= 0xFFFFFFFFull ? 1 : 0) != ZIP_OK) {
    return false;
  }
  bool ok = true;
  auto emit = [&](unsigned char* data, size_t n) {
    if (n == 0 || !ok) return;
    // Enciphering comes after compression, since enciphered bytes would hardly shrink.
    if (crypto) crypto->encrypt(data, n);
    if (zipWriteInFileInZip(zf, data, static_cast<unsigned>(n)) != ZIP_OK) ok = false;
  };
  if (crypto) {
    unsigned char header[ZipCrypto::kHeaderBytes];
    ok = crypto->makeHeader(static_cast<uint32_t>(crc), header);
    if (ok && zipWriteInFileInZip(zf, header, sizeof header) != ZIP_OK) ok = false;
  }

  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    zipCloseFileInZipRaw64(zf, 0, 0);
    return false;
  }
  std::ifstream in(source, std::ios::binary);
  std::vector<char> input(kChunkBytes);
  std::vector<unsigned char> output(kChunkBytes);
  int flush = Z_NO_FLUSH;
  while (ok && flush != Z_FINISH) {
    in.read(input.data(), static_cast<std::streamsize>(input.size()));
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(in.gcount());
    if (in.bad()) ok = false;
    // A read that comes up short makes this the last round. A file of exactly 64 KiB takes a
    // second round without input, which only finishes the stream.
    flush = in ? Z_NO_FLUSH : Z_FINISH;
    // A full output buffer may mean that deflate holds more, so it is called again with fresh
    // space until some is left unused.
    do {
      z.next_out = output.data();
      z.avail_out = static_cast<uInt>(output.size());
      if (deflate(&z, flush) == Z_STREAM_ERROR) ok = false;
      emit(output.data(), output.size() - z.avail_out);
    } while (ok && z.avail_out == 0);
  }
  deflateEnd(&z);
  // The close stands first in the condition, so the entry is closed even when ok is already false.
  // For a raw entry minizip has to be told the plain size and CRC.
  return zipCloseFileInZipRaw64(zf, size, crc) == ZIP_OK && ok;
}

// Reads the current entry (raw), deciphers and inflates it into the file and
// checks its CRC; false on a wrong password, damaged data, a write error or
// more bytes than the entry tells (the writing stops there). Where a
// password is given every entry must be enciphered: a plain one in such an
// archive is no entry of its maker's.
bool extractCurrent(unzFile uf, const unz_file_info64& info, const std::string& password,
                    const std::filesystem::path& target) {
  const bool encrypted = (info.flag & kEncryptedFlag) != 0;
  // Catches both mismatches at once: an enciphered entry without a password and a plain one with a
  // password.
  if (encrypted == password.empty()) return false;
  if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) return false;
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(uf, &method, &level, /*raw=*/1) != UNZ_OK) return false;
  struct EntryCloser {
    unzFile f;
    ~EntryCloser() { unzCloseCurrentFile(f); }
  } entryCloser{uf};

  std::vector<unsigned char> chunk(kChunkBytes);
  std::optional<ZipCrypto> crypto;
  if (encrypted) {
    crypto.emplace(password);
    unsigned char header[ZipCrypto::kHeaderBytes];
    if (unzReadCurrentFile(uf, header, sizeof header) != static_cast<int>(sizeof header)) {
      return false;
    }
    // With a data descriptor the check byte is the high byte of the time.
    const auto check = static_cast<unsigned char>((info.flag & 8) ? (info.dosDate >> 8) : (info.crc >> 24));
    // Besides testing the password, this moves the keys past the 12 header bytes, which
    // deciphering the data depends on. It runs before the target is opened, so a password refused
    // here creates no file.
    if (!crypto->checkHeader(header, check)) return false;
  }

  std::FILE* out = platform::openPrivateFile(target, "wb");
  if (out == nullptr) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(out, std::fclose);
  const bool deflated = info.compression_method == Z_DEFLATED;
  z_stream z{};
  // Negative window bits mean a bare deflate stream without zlib's header and trailer, the form
  // addEntry writes.
  if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  struct InflateEnder {
    z_stream* z;
    bool active;
    ~InflateEnder() {
      if (active) inflateEnd(z);
    }
  } ender{&z, deflated};

  std::vector<unsigned char> plain(kChunkBytes);
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t total = 0;
  // A stored entry has no end mark, so it counts as ended from the start; a deflated one must
  // reach Z_STREAM_END.
  bool ended = !deflated;
  auto write = [&](const unsigned char* data, size_t n) {
    // total never exceeds the told size, so this difference cannot wrap: with 100 told and 60
    // written, 50 more is over the 40 left.
    if (n > info.uncompressed_size - total) return false;  // past the told size: nothing more is written
    crc = crc32(crc, data, static_cast<uInt>(n));
    total += n;
    return std::fwrite(data, 1, n, out) == n;
  };
  while (true) {
    const int got = unzReadCurrentFile(uf, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got < 0) return false;
    if (got == 0) break;
    if (crypto) crypto->decrypt(chunk.data(), static_cast<size_t>(got));
    if (!deflated) {
      if (!write(chunk.data(), static_cast<size_t>(got))) return false;
      continue;
    }
    if (ended) return false;  // bytes after the end of the stream
    z.next_in = chunk.data();
    z.avail_in = static_cast<uInt>(got);
    while (z.avail_in > 0 && !ended) {
      z.next_out = plain.data();
      z.avail_out = static_cast<uInt>(plain.size());
      const int status = inflate(&z, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        ended = true;
      } else if (status != Z_OK) {
        return false;
      }
      if (!write(plain.data(), plain.size() - z.avail_out)) return false;
    }
  }
  // minizip checks no CRC on raw reads, so it is compared here, over the plain bytes.
  if (!ended || crc != info.crc || total != info.uncompressed_size) return false;
  // fclose writes out what is still buffered and can fail doing so, hence its result counts.
  // release() keeps the owner from closing the file a second time.
  return std::fclose(closer.release()) == 0;
}

// Removes the folder on every return once it exists, success included, and with it the replaced
// files set aside there. An undo must therefore run before this goes out of scope.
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
  // The archive is made private first; minizip then truncates and fills it.
  if (std::FILE* f = platform::openPrivateFile(archive, "wb")) std::fclose(f);
  zipFile zf = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  if (zf == nullptr) return 0;
  size_t written = 0;
  for (const auto& [name, source] : sources) {
    if (!addEntry(zf, password, name, source)) break;
    ++written;
  }
  // zipClose writes the central directory, without which the entries cannot be found, so its
  // failure turns the count to 0.
  if (zipClose(zf, nullptr) != ZIP_OK) return 0;
  return written;
}

ExtractResult extractZipArchive(const std::filesystem::path& archive, const std::string& password,
                                const std::filesystem::path& destination,
                                const std::set<std::string>& expectedNames) {
  // Holding the set by reference is enough, as the predicate is used only until this call returns.
  return extractZipArchive(archive, password, destination,
                           [&expectedNames](const std::string& name) { return expectedNames.count(name) > 0; });
}

ExtractResult extractZipArchive(const std::filesystem::path& archive, const std::string& password,
                                const std::filesystem::path& destination,
                                const std::function<bool(const std::string& name)>& accepted) {
  unzFile uf = unzOpen64(archive.c_str());
  if (uf == nullptr) return ExtractResult::kCannotOpen;
  struct Closer {
    unzFile f;
    ~Closer() { unzClose(f); }
  } closer{uf};

  // First pass: every entry name must be an accepted plain name, and all
  // the entries together may unpack to no more than the bound.
  std::vector<std::pair<std::string, unz_file_info64>> entries;
  const uint64_t allowed = fetchLimit(FetchKind::kUnpackedArchive).maxBytes;
  uint64_t told = 0;
  for (int status = unzGoToFirstFile(uf); status == UNZ_OK; status = unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    char name[512];
    // minizip ends the name with a zero only when it is shorter than the buffer, so 511 bytes is
    // the longest name taken.
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      return ExtractResult::kUnexpectedEntry;
    }
    const std::string entry(name);
    if (!isSafeFileComponent(entry) || !accepted(entry)) {
      return ExtractResult::kUnexpectedEntry;
    }
    // told stays within allowed, so the subtraction cannot wrap: with 100 allowed and 70 told, an
    // entry of 40 is refused. The sizes are only claims at this point; extractCurrent holds each
    // entry to its own.
    if (info.uncompressed_size > allowed - told) return ExtractResult::kFailed;
    told += info.uncompressed_size;
    entries.emplace_back(entry, info);
  }
  if (entries.empty()) return ExtractResult::kEmpty;

  std::string pattern = (destination / ".unzip-XXXXXX").string();
  // mkdtemp fills in the X's within pattern itself. The folder lies inside destination so that the
  // later moves are renames on one file system.
  if (mkdtemp(pattern.data()) == nullptr) return ExtractResult::kFailed;
  TempFolder temp{pattern};

  // Second pass: extract into the temporary folder.
  size_t index = 0;
  for (int status = unzGoToFirstFile(uf); status == UNZ_OK; status = unzGoToNextFile(uf), ++index) {
    if (index >= entries.size()) return ExtractResult::kFailed;
    const std::filesystem::path target = temp.path / entries[index].first;
    if (!extractCurrent(uf, entries[index].second, password, target)) {
      std::error_code ec;
      std::filesystem::remove(target, ec);  // the part written goes at once
      return ExtractResult::kFailed;
    }
  }
  // Everything read and verified: move into place. The files replaced are
  // set aside first, so that a move that fails puts every one back and
  // nothing has changed.
  std::error_code ec;
  std::vector<std::string> moved, kept;
  // Takes back the moves done so far. If b fails after a was replaced, the new a is removed, then
  // the old a and the old b return from the temporary folder. A name that had no earlier file is
  // simply removed.
  auto undo = [&] {
    std::error_code ignored;
    for (const std::string& name : moved) std::filesystem::remove(destination / name, ignored);
    for (const std::string& name : kept) std::filesystem::rename(temp.path / (".old-" + name), destination / name, ignored);
  };
  for (const auto& [name, info] : entries) {
    if (!std::filesystem::exists(temp.path / name)) continue;  // a repeated name moved already
    // Only a regular file is set aside. A folder of that name stays, the rename onto it fails, and
    // undo runs.
    if (std::filesystem::is_regular_file(destination / name)) {
      std::filesystem::rename(destination / name, temp.path / (".old-" + name), ec);
      if (ec) {
        undo();
        return ExtractResult::kFailed;
      }
      // Noted only once the rename has succeeded, so undo touches nothing that was not moved.
      kept.push_back(name);
    }
    std::filesystem::rename(temp.path / name, destination / name, ec);
    if (ec) {
      undo();
      return ExtractResult::kFailed;
    }
    moved.push_back(name);
  }
  return ExtractResult::kOk;
}

}  // namespace util
