// Every limit and timing of the IM utilities, with its unit in its name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace util {

// The file log moves to its ".bak" backup once it has grown past this size.
inline constexpr int64_t kFileLogMaxBytes = 1048576;
// clearLogFile keeps this many of the engine's daily log files.
inline constexpr size_t kEngineLogFilesKept = 7;
// The engine's limit for a group name, in bytes of UTF-8.
inline constexpr size_t kGroupNameMaxBytes = 48;
// getStringType asks for two characters once the directory is this large.
inline constexpr size_t kLargeDirectoryEmployees = 1000;
// Streams are digested in chunks of this size.
inline constexpr size_t kFileDigestChunkBytes = 8192;
// HTTP time-outs of the file service, by network kind.
inline constexpr int kRequestTimeoutSeconds = 30;
inline constexpr int kMobileRequestTimeoutSeconds = 60;
// Avatar sizes in pixels and their JPEG qualities (0..1).
inline constexpr int kMicroLogoWidthPx = 30;
inline constexpr int kMicroLogoHeightPx = 40;
inline constexpr int kSmallLogoWidthPx = 90;
inline constexpr int kSmallLogoHeightPx = 120;
inline constexpr double kDownloadedLogoJpegQuality = 1.0;
inline constexpr double kMicroLogoJpegQuality = 1.0;
inline constexpr double kSmallLogoJpegQuality = 0.5;
// Avatar downloads of every kind share a pool of this many threads.
inline constexpr size_t kAvatarDownloadWorkers = 4;
inline constexpr const char* kAvatarDownloadPool = "avatar download";
// The chat rows' small pictures share a pool of this many threads: a slow
// one holds up no other while fewer than that are slow, and a long picture
// history scrolled past a slow service starts no thread per row.
inline constexpr size_t kSmallPictureDownloadWorkers = 4;
inline constexpr const char* kSmallPictureDownloadPool = "small pictures";
// Longest single file-name component that the path sanitiser keeps.
inline constexpr size_t kFileNameComponentMaxBytes = 255;
// Default size of the receive folder above which the storage warning shows.
inline constexpr int64_t kDefaultMaxBufferSizeMiB = 200;
// setGetStatusTimeInterval stores this when given 0 or less (minutes).
inline constexpr int kStatusIntervalDefaultMinutes = 3;

}  // namespace util
