// An attachment fetched to the device behind the alert "正在下载附件,请稍后!",
// which shows the download's progress; its "取消" (or any close before the
// end) stops the download. The task form's read-only attachments and the
// attachments of a task's history use it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace office {

// Starts the download of url to local; saved() runs once the file lies there
// whole. A failed download ("附件下载失败") or write ("附件保存失败") is said
// in a warning, nothing opens, and a later call downloads again. False, with
// the warning "附件地址不可用" and nothing started, when the portal's link
// policy refuses the address.
bool downloadAttachmentWithProgress(const std::string& url, const std::filesystem::path& local,
                                    std::function<void()> saved);

}  // namespace office
