// Feeds arbitrary bytes to the readers of received and downloaded files: AMR
// clips, zip archives, gzip data, pictures (both decoders), text files in
// another encoding, and the functions that make file names of outside text.
// The first byte picks the reader.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Conv/render/talk_session_util.h"
#include "FileAssistant/amr_to_wav_mothod.h"
#include "FileAssistant/file_names.h"
#include "NetWorks/file_names.h"
#include "Utils/safe_file_name.h"
#include "Utils/string_helpers.h"
#include "fuzz_support.h"
#include "platform/ui/image.h"
#include "platform/ui/utf16.h"
#include "store/records/conv_record.h"
#include "util/GzipUtil.h"
#include "util/gb18030.h"
#include "util/image_codec.h"
#include "util/safe_path.h"
#include "util/utf8.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;

namespace {

// The received files land in the scratch folder.
class ScratchServices : public conv::RenderServices {
 public:
  explicit ScratchServices(std::string folder) : folder_(std::move(folder)) {}
  // Both folders are the same one, so a received file's path has a single possible parent, which
  // names() relies on.
  std::string receiveFolder() const override { return folder_; }
  std::string receiveTempFolder() const override { return folder_; }

 private:
  std::string folder_;
};

// Set up once, on first use, and shared by all readers. The render services are registered here,
// so this has to run before a path is asked of talkSessionUtil.
const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path d = fuzzsupport::scratchHome("files");
    conv::setRenderServices(std::make_shared<ScratchServices>((d / "received").string()));
    fs::create_directories(d / "received");
    return d;
  }();
  return dir;
}

// Truncates, so a short input keeps no tail of a longer one before it. The stream is closed on
// return, and a reader called next finds all the bytes in the file.
void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the folder by removing and remaking it, so that what one input left cannot affect the
// next. File system errors go into the error code instead of being thrown, which would end the run
// as a false finding.
void clearFolder(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
}

// What every file-name function promises: one component, never a parent.
void checkComponent(const std::string& name, const std::string& input, bool keepsUtf8) {
  // "a/b" and ".." fail, while "..a" passes as an ordinary name. A NUL counts too, because a C
  // file call would end the name there.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    fuzzsupport::fail("a file name that is not one safe component", input);
  }
  // Asked only when the input was valid itself, since broken text may stay broken. A two-byte
  // character shortened to its first byte is the case this catches.
  if (keepsUtf8 && utils::isValidUtf8(input) && !utils::isValidUtf8(name)) {
    fuzzsupport::fail("a file name of valid UTF-8 text cut inside a character", input);
  }
}

// The conversion's result is ignored: a clip may be refused, and only a crash counts as a finding.
void amr(const std::string& bytes) {
  const fs::path in = scratch() / "clip.amr", out = scratch() / "clip.wav";
  write(in, bytes);
  amrToWavMothod().startAMRtoWAVTofile(in.string(), out.string());
}

// The folder is cleared once, so the second extraction, with a password and a set of wanted names,
// runs over whatever the first one wrote. The same bytes are then read as gzip data straight from
// memory.
void archives(const std::string& bytes) {
  const fs::path in = scratch() / "in.zip", dest = scratch() / "unzipped";
  write(in, bytes);
  clearFolder(dest);
  util::extractZipArchive(in, "", dest, [](const std::string&) { return true; });
  util::extractZipArchive(in, "secret", dest, std::set<std::string>{"data.db", "a.txt"});
  GzipUtil::uncompressZippedData(bytes);
}

void pictures(const std::string& bytes) {
  if (auto image = util::decodeImage(bytes)) {
    // A few bytes can declare a huge picture, so only those up to 256 by 256 are scaled, which
    // keeps each input quick. The target of 17 by 9 forces uneven steps in both directions.
    if (image->width <= 256 && image->height <= 256) util::scaleImage(*image, 17, 9);
  }
  util::isDecodableImage(bytes);
  if (auto image = platform::ui::Image::decode(bytes)) image->pngData();
}

void texts(const std::string& bytes) {
  util::toGb18030(bytes);
  // Half the length often falls inside a multi-byte character: 3 bytes give a limit of 1.
  util::validUtf8Prefix(bytes, bytes.size() / 2);
  util::toUtf8(util::toUtf16(bytes));
  platform::ui::toUtf8(platform::ui::toUtf16(bytes));
  utils::utf16Length(bytes);
  // A received text file, re-encoded for the viewer.
  ConvRecord record;
  record.msgId = 7;
  record.msg_type = 4;
  record.msg_body = "K1_x";
  record.file_name = "note.txt";
  const fs::path folder = scratch() / "received";
  // Must come before the write, or it would delete the input just stored.
  clearFolder(folder);
  write(conv::talkSessionUtil::getFilePath(record), bytes);
  conv::talkSessionUtil::transferFile(record);
}

void names(const std::string& bytes) {
  checkComponent(utils::safeFileName(bytes), bytes, true);
  checkComponent(networks::safeFileName(bytes), bytes, true);
  checkComponent(util::safeFileComponent(bytes), bytes, true);
  checkComponent(fileassistant::sanitizeFileName(bytes), bytes, true);
  // Called for crashes alone; its result is a path, so the single-component check does not apply.
  networks::documentZipPath(bytes);
  // The local name of a file a peer sent.
  ConvRecord record;
  record.msgId = 7;
  record.msg_type = 4;
  record.msg_body = "K1_x";
  record.file_name = bytes;
  const std::string local = conv::talkSessionUtil::getFileName(record);
  checkComponent(local, bytes, true);
  const fs::path full = conv::talkSessionUtil::getFilePath(record);
  // Compares the folder part as text, without touching the disk. A name such as "../x" would make
  // the parent "received/.." and be reported.
  if (full.parent_path() != scratch() / "received") fuzzsupport::fail("a received file outside its folder", bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // An input of one byte gives an empty string, so every reader also meets empty data. The
  // selector is left out of what the reader sees: a first byte of 7 picks 7 % 5 = 2, the pictures.
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0: amr(bytes); break;
    case 1: archives(bytes); break;
    case 2: pictures(bytes); break;
    case 3: texts(bytes); break;
    default: names(bytes); break;
  }
  return 0;
}
