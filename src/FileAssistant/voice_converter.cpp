/*
 * Passes calls straight on to the codec and the recording flag, keeping no state of its own, and
 * fixes channels and sample width to the one voice format, so callers cannot choose another.
 */
#include "FileAssistant/voice_converter.h"

#include "FileAssistant/record_status.h"
#include "FileAssistant/voice_codec.h"
#include "FileAssistant/voice_tunables.h"

int VoiceConverter::wavToAmrAmrSavePath(const std::string& wav_path,
                                        const std::string& amr_save_path) {
  return encode_wav_file_to_amr(wav_path.c_str(), amr_save_path.c_str(),
                                fileassistant::kVoiceChannels, fileassistant::kVoiceBitsPerSample);
}

int VoiceConverter::setRecordStatus(bool recording) { return set_record_status(recording); }

int VoiceConverter::changeStu() { return toggle_record_status(); }
