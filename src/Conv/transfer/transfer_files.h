// Where a transfer's record keeps its file: the name in the received-files
// folder and its length on disk.
#pragma once

#include <cstdint>
#include <string>

#include "store/records/conv_record.h"

namespace conv::transfer {

std::string join(const std::string& folder, const std::string& name);
// The local file of a record (its name made safe: it comes from a peer).
std::string localName(const ConvRecord& r);
// The file's length in bytes; -1 when it cannot be read.
int64_t sizeOf(const std::string& path);

}  // namespace conv::transfer
