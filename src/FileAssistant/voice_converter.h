// The screens' entry to the voice codec.
#pragma once

#include <string>

class VoiceConverter {
 public:
  // Encodes a mono 16-bit WAV file into AMR-NB; answers the number of frames
  // written, 0 when none was.
  static int wavToAmrAmrSavePath(const std::string& wav_path, const std::string& amr_save_path);
  // Sets the recording flag (the recorder clears it when its clip ends).
  static int setRecordStatus(bool recording);
  // Inverts the recording flag.
  static int changeStu();
};
