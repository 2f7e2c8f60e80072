// The document stand-ins: the folder list of the packages on the device and
// the package viewer over a zip, including a file that is no zip and a name
// that would leave the folder.
#include <minizip/zip.h>

#include <filesystem>

#include "office/documents/package_view_controller.h"
#include "office/tasks/file_fetch.h"
#include "office/office_task_fixture.h"
#include "platform/atomic_file.h"

namespace {

// Writes the entries in the order given, each as a name with its bytes. The zeros near the end of
// the call for a new entry choose storing without compression. The ASSERTs leave only this helper,
// so a test goes on after one fails.
void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::filesystem::create_directories(path.parent_path());
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const auto& [name, bytes] : entries) {
    ASSERT_EQ(zipOpenNewFileInZip64(zf, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
    zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(zf);
  }
  // Closing writes the zip's central directory, without which a reader could not list the entries.
  zipClose(zf, nullptr);
}

class PackagePages : public officetest::TaskPagesFixture {};

TEST_F(PackagePages, TheFolderListOpensAPackageAndShowsItsEntries) {
  writeZip(office::attachmentPath("plan.zip"), {{"a.txt", "aaaa"}, {"document.json", "{}"}});
  ASSERT_TRUE(platform::writeFileAtomically(office::attachmentPath("broken.zip"), "no zip"));
  host_->openURLWithQueryAnimate("vivuruza://ShareViewController", std::nullopt, false);
  auto* list = dynamic_cast<FolderListViewController*>(host_->topViewController());
  ASSERT_NE(list, nullptr);
  // The names come sorted, although plan.zip was written first. Row 1 is therefore the good
  // package and row 0 the broken one.
  EXPECT_EQ(list->names, (std::vector<std::string>{"broken.zip", "plan.zip"}));
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, 1});
  auto* viewer = dynamic_cast<PackageViewController*>(host_->topViewController());
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->entries.size(), 2u);
  EXPECT_EQ(viewer->entries[0].name, "a.txt");
  EXPECT_EQ(viewer->entries[0].size, 4u);
  EXPECT_EQ(viewer->messageLabel->text, "共2个文件");
  // Goes back to the list so that the second package gets its own viewer, which is then read anew
  // from the top of the stack.
  host_->popToViewController(list, false);
  list->tableViewDidSelectRowAtIndexPath(*list->tableView, {0, 0});
  viewer = dynamic_cast<PackageViewController*>(host_->topViewController());
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->entries.empty());
  EXPECT_EQ(viewer->messageLabel->text, "文档无法打开");
}

TEST_F(PackagePages, ADocumentIdCannotNameAFileOutsideThePackages) {
  // The zip is valid and really exists, so an empty entry list cannot be put down to a broken or
  // absent file. Decoded, the id below reads "../secret.zip", one step up from the packages.
  writeZip(platform::Paths::documentsFolder() / "secret.zip", {{"s.txt", "s"}});
  host_->openURLWithQueryAnimate("vivuruza://NewDocumentViewController?documentId=..%2Fsecret.zip", std::nullopt, false);
  auto* viewer = dynamic_cast<PackageViewController*>(host_->topViewController());
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->entries.empty());
}

}  // namespace
