/*
 * Converts a clip by clearing the target, decoding into it and clearing it again if nothing was
 * decoded.
 */
#include "FileAssistant/amr_to_wav_mothod.h"

#include <filesystem>
#include <system_error>

#include "FileAssistant/voice_codec.h"
#include "platform/console_log.h"

bool amrToWavMothod::startAMRtoWAVTofile(const std::string& amr_path,
                                         const std::string& wav_path) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, and a missing old file is no error.
  std::filesystem::remove(wav_path, ec);
  if (decode_amr_file_to_wav(amr_path.c_str(), wav_path.c_str()) > 0) return true;
  std::filesystem::remove(wav_path, ec);
  platform::Console::log("amrToWav: no clip decoded from " +
                         std::filesystem::path(amr_path).filename().string());
  return false;
}
