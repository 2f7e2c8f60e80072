// The file service's URLs for message files and the local names of their
// transfers. Every value that goes into a query is percent-encoded on its
// own, so a name with "&", "=" or "#" stays one value; the signed query of
// StringUtil (digits and hex only) is appended as it is.
#pragma once

#include <cstdint>
#include <string>

#include "store/records/upload_file_model.h"

namespace fileassistant {

// RFC 3986: everything but letters, digits and "-._~" as %XX of its UTF-8.
std::string escapeValue(const std::string& value);

// The legacy service when the login parameter "sys_max_send_file_size" is
// 20, else the resumable one.
bool isLegacyMode();

// The download token of a message body: its part before the first "_".
std::string downloadToken(const std::string& body);

// "<token URL>token/?filemd5=..&filename=..&filesize=..&type=..&userid=.."
std::string uploadTokenUrl(const UploadFileModel& model);
// "<upload URL>?token=..&userid=..&type=N"
std::string resumableUploadUrl(const std::string& token, int32_t type);
// "<download URL>?token=..&&userid=.." (two "&" in a row, as peers expect)
std::string resumableDownloadUrl(const std::string& token);
// The existence check: "<download URL>?token=..&act=q&userid=.."
std::string fileCheckUrl(const std::string& token);
// Pictures: "<new picture URL>..&userid=.."
std::string pictureDownloadUrl(const std::string& body);
// Legacy: "<filedown?key=>..&uid=.." and "<upload URL>?uid=.."
std::string legacyDownloadUrl(const std::string& key);
std::string legacyUploadUrl(const std::string& uploadUrl, const std::string& uploadName);

// The local name of a file message in the receive folder: the file name
// with "_<key>" before its extension, made safe (the name comes from a peer).
std::string storedFileName(const std::string& fileName, const std::string& body);

// The partial file of a message's download, in the temporary receive
// folder: "<msg id>_<msg type>.zip". Built from local ids only, never from
// a name a peer chose.
std::string partialFileName(int32_t msgId, int32_t msgType);

}  // namespace fileassistant
