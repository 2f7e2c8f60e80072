// Turns a received AMR-NB clip into a WAV file that the players read.
#pragma once

#include <string>

class amrToWavMothod {
 public:
  // Replaces the WAV file with the decoded clip. Any old file there is
  // removed first, so a clip that fails to convert never plays the previous
  // one; answers false (and leaves no file) when the conversion failed.
  bool startAMRtoWAVTofile(const std::string& amr_path, const std::string& wav_path);
};
