// Libraries opened on first use: a function found and called through its
// stand-in, a library that cannot be opened reported with its path and
// nothing opened, and a function the libraries lack named before the end.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/lazy_library.h"

namespace {

const platform::LazyLibrary& compression() {
  static const platform::LazyLibrary library("compression", "libz.so.1");
  return library;
}

const platform::LazyLibrary& missing() {
  static const platform::LazyLibrary library("missing", "libz.so.1:/nonexistent/liborvix_none.so");
  return library;
}

const platform::LazyFunction<decltype(&::crc32)> lazyCrc32{compression, "crc32"};

}  // namespace

TEST(LazyLibraries, AFunctionIsFoundOnItsFirstCallAndAnswersAsTheLibrary) {
  std::string error;
  ASSERT_TRUE(compression().loaded(&error)) << error;
  const std::string text = "orvix";
  const auto* bytes = reinterpret_cast<const Bytef*>(text.data());
  EXPECT_EQ(lazyCrc32(0, bytes, static_cast<uInt>(text.size())), ::crc32(0, bytes, static_cast<uInt>(text.size())));
  EXPECT_EQ(lazyCrc32(0, bytes, static_cast<uInt>(text.size())), ::crc32(0, bytes, static_cast<uInt>(text.size())));
}

TEST(LazyLibraries, ALibraryThatCannotBeOpenedIsReportedAndNothingIsOpened) {
  std::string error;
  EXPECT_FALSE(missing().loaded(&error));
  EXPECT_NE(error.find("cannot load /nonexistent/liborvix_none.so"), std::string::npos) << error;
  EXPECT_DEATH(missing().function("crc32"), "the missing libraries have no crc32 \\(cannot load");
  EXPECT_DEATH(compression().function("orvix_no_such_function"), "the compression libraries have no orvix_no_such_function");
}
