// The process-wide recording flag. While it is set, the encoder follows a WAV
// file that the recorder is still writing; the recorder clears it once the
// clip's last samples and final header are on disk.
#pragma once

namespace fileassistant {

bool recordStatus();
// Sleeps up to the given real time, or until the flag changes.
void waitForRecordStatusChange(int max_millis);

}  // namespace fileassistant

// Set or invert the flag; both answer 0.
int set_record_status(bool recording);
int toggle_record_status();
