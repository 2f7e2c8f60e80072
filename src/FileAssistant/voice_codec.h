// Conversion of voice clips between WAV (16-bit PCM, mono, 8,000 Hz) and
// AMR-NB files, through opencore-amr. Both run entirely on the caller's
// thread and answer 0 on any failure.
#pragma once

#include <cstdio>

namespace fileassistant {
// What closes a finished AMR file (nullptr: std::fclose), so that a test
// can make the close fail as a full disk would.
using EncodedFileCloser = int (*)(std::FILE*);
void setEncodedFileCloserForTesting(EncodedFileCloser closer);
}  // namespace fileassistant

// Encodes the WAV file into a new AMR file of 7.40 kbit/s frames and answers
// the number of frames written. While the recording flag is set it follows a
// file that is still growing; it ends at the first short read once the flag
// is clear, dropping a partial last frame. A failure after the AMR file was
// created removes it again.
int encode_wav_file_to_amr(const char* wav_path, const char* amr_path, int channels,
                           int bits_per_sample);

// Decodes every frame of the AMR file into 160 samples each and writes a WAV
// file; answers the number of frames. A file without the AMR magic writes no
// WAV; a frame header no encoder writes refuses the whole file (0, and the
// destination is removed); a truncated last frame is dropped.
int decode_amr_file_to_wav(const char* amr_path, const char* wav_path);
