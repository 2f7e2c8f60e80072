/*
 * Puts up a small window, has the console's `snap` command save it as a PNG, and reads the file
 * back to check its size in pixels. The replies are read from the stream given to the console,
 * which is emptied before each failing command so that its message stands alone.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/console.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "support/test_support.h"

using namespace platform::ui;

TEST(ConsoleSnap, WritesThePictureOfTheWindowAndSaysWhereItWent) {
  platform::ScopedManualClock clock;
  testsupport::TempDir dir;
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Snap");
  screen->view()->backgroundColor = Color::white();
  auto label = std::make_shared<Label>(Rect(20, 100, 280, 30));
  label->text = "登录";
  screen->view()->addSubview(label);
  auto window = std::make_shared<Window>();
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  std::ostringstream out;
  app::Console console(*window, out);
  console.render();

  std::string file = (dir / "login.png").string();
  EXPECT_TRUE(console.execute("snap " + file));
  EXPECT_NE(out.str().find("snap: " + file + " (640 x 1136 pixels)"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("Snap ===="), std::string::npos) << "the screen is not drawn again";
  // Loading the file shows that a readable picture was written, whatever the reply said; the
  // assertion after it stops the test before a null picture is used.
  auto picture = Image::fromFile(file);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixelWidth(), 640);
  EXPECT_EQ(picture->pixelHeight(), 1136);

  // No name, and a folder that cannot be made (a file stands in its way).
  testsupport::writeFile(dir / "file", "x");
  for (const std::string& bad : {std::string("snap"), "snap " + (dir / "file" / "x.png").string()}) {
    out.str("");
    EXPECT_TRUE(console.execute(bad));
    // `execute` returns true for these failures too, so the refusal is told by the reply, which
    // has to start with "? ".
    EXPECT_EQ(out.str().rfind("? ", 0), 0u) << bad << ": " << out.str();
  }
  window->setRootViewController(nullptr);
  platform::RunLoop::main().runFor(std::chrono::seconds(5));
  Application::shared().reset();
}
