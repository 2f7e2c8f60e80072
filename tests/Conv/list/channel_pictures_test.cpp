// The channels' pictures against a web server on loopback: public-service
// logos in a folder of their own, app icons and summary pictures named by
// the digest of their URL inside the app's folder, the URL texts that are
// refused or escaped, and server-given app ids that cannot leave the
// folder "appIcons".
#include <httplib.h>

#include <gtest/gtest.h>

#include "platform/bundle.h"
#include "platform/deployment_settings.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "Conv/list/app_util.h"
#include "Conv/list/channel_pictures.h"
#include "Conv/list/ps_util.h"
#include "platform/ui/label.h"
#include "store/side/side_records.h"
#include "support/bounded_wait.h"
#include "support/deflate.h"
#include "support/screen_fixture.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util/image_codec.h"
#include "util/ui/screen_services.h"

namespace fs = std::filesystem;
using platform::ui::Image;

namespace {

// Encodes a plain 8 by 8 picture: 192 bytes, three per pixel, each 90. It has to be a real JPEG,
// because the tests load the fetched file again as a picture.
std::string pictureJpeg() {
  util::Image image;
  image.width = 8;
  image.height = 8;
  image.rgb.assign(8 * 8 * 3, 90);
  return util::encodeJpeg(image, 0.9);
}

// The static is built on the first call and then shared for the rest of the run. C++ initialises
// it once even when two server threads ask for it at the same moment.
const std::string& gzipBomb() {
  static const std::string bytes = testsupport::deflated(std::string(8u << 20, '\0'));
  return bytes;
}

// Runs a web server beside each test. The server's threads write paths_ and hits_ while the test
// reads them, so the set is guarded by mutex_ and the counter is atomic. A test calls fetched()
// before it reads either, or a fetch still under way would be missed.
class ChannelPictures : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The pattern matches every path, so any GET is answered and counted. A test that expects no
    // fetch can therefore rely on hits_ staying 0.
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock has a block of its own, so it is released before the answer is built and sent.
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.insert(req.path);
      }
      ++hits_;
      if (req.path.starts_with("/bomb")) {
        // A few KB of gzip that inflate to 8 MiB, past any picture's bound.
        res.set_content(gzipBomb(), "image/png");
        // The header makes the client inflate the body; without it the few KB would arrive as they
        // are and stay within the bound.
        res.set_header("Content-Encoding", "gzip");
        return;
      }
      res.set_content(jpeg_, "image/jpeg");
    });
    // The system picks a free port, so runs side by side do not collide. A failed bind gives a
    // negative number, which the next check catches.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = testsupport::TestThread("serves the picture requests", [this] { server_.listen_after_bind(); });
    // listen_after_bind() blocks its thread until the server stops, so the test waits here for it
    // to come up. The time limit turns a server that never starts into a failure instead of a
    // hang.
    const auto limit = std::chrono::steady_clock::now() + testsupport::kWaitLimit;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_TRUE(server_.is_running()) << "the picture server did not start listening";
  }
  void TearDown() override {
    // The order matters: the fetches end while the server can still answer them, stop() then lets
    // listen_after_bind() return, and only after that can join() finish. The base fixture goes
    // last, as it came first.
    fetched();
    server_.stop();
    thread_.join();
    ScreenFixture::TearDown();
  }
  // Waits until the fetches queued so far have ended.
  static void fetched() {
    // A failed EXPECT lets the caller go on, so TearDown still stops the server and joins its
    // thread after a timeout.
    EXPECT_TRUE(channel_pictures::drainAllFor(testsupport::kWaitLimit)) << "the picture fetches did not end";
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool requested(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_.count(path) > 0;
  }
  // Compares the paths component by component, so "/a/bc" does not count as inside "/a/b", while a
  // folder does count as inside itself. weakly_canonical resolves ".." and links, and also accepts
  // a file that does not exist yet.
  static bool inside(const fs::path& file, const fs::path& folder) {
    const fs::path f = fs::weakly_canonical(file), d = fs::weakly_canonical(folder);
    auto mismatch = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return mismatch.first == d.end();
  }

  httplib::Server server_;
  testsupport::TestThread thread_;
  int port_ = 0;
  std::atomic<int> hits_{0};
  std::mutex mutex_;
  std::set<std::string> paths_;
  // Encoded when the fixture is constructed and constant afterwards, so the server's threads read
  // it without the lock.
  const std::string jpeg_ = pictureJpeg();
};

TEST_F(ChannelPictures, ServiceLogoIsFetchedOnceIntoItsOwnFolder) {
  ServiceModel service;
  service.serviceId = 1002;  // also an employee's number
  service.serviceName = "行政服务";
  // The blanks and the line break at the ends must go, while the blank inside the name belongs to
  // the path.
  service.serviceIcon = "  " + base() + "/ps/1002 logo.png \n";
  // The first call does not wait for the network: it returns the default picture and queues the
  // fetch.
  auto first = PSUtil::getServiceLogo(service);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, Image::pictureNamed("ps_logo")->name);
  fetched();
  // Trimmed, and the blank escaped.
  EXPECT_TRUE(requested("/ps/1002 logo.png") || requested("/ps/1002%20logo.png"));
  const fs::path file = PSUtil::getServiceLogoPath(service);
  EXPECT_TRUE(fs::exists(file));
  // An employee's picture is named by number in the same logo folder. Employee 1002 and service
  // 1002 must not share a file, or one would show the other's picture.
  EXPECT_NE(file, fs::path(StringUtil::newLogoPath()) / "1002.png");
  EXPECT_TRUE(inside(file, StringUtil::newLogoPath()));

  const int hits = hits_;
  auto stored = PSUtil::getServiceLogo(service);
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->name, first->name);
  // Waits again before comparing, so that a fetch wrongly queued by the second call would be in
  // the count.
  fetched();
  EXPECT_EQ(hits_, hits);
}

TEST_F(ChannelPictures, ServiceLogoWithoutAWebUrlIsNeverFetched) {
  struct Case {
    const char* icon;
  };
  // The last case has the right scheme but no host between the second and third slash, so checking
  // the scheme alone would let it through.
  const Case cases[] = {{""}, {"   "}, {"file:///etc/passwd"}, {"ftp://127.0.0.1/x.png"}, {"javascript:alert(1)"},
                        {"http:///nohost.png"}};
  int id = 1;
  for (const Case& c : cases) {
    ServiceModel service;
    // Each case has an id, and so a logo file, of its own; a file left by one case cannot upset
    // the check of the next.
    service.serviceId = id++;
    service.serviceIcon = c.icon;
    auto logo = PSUtil::getServiceLogo(service);
    ASSERT_TRUE(logo) << c.icon;
    EXPECT_EQ(logo->name, Image::pictureNamed("ps_logo")->name) << c.icon;
    fetched();
    EXPECT_FALSE(fs::exists(PSUtil::getServiceLogoPath(service))) << c.icon;
  }
  EXPECT_EQ(hits_, 0);
}

// A logo or icon whose answer inflates past its bound is a failed fetch:
// no file, and the default picture stays.
TEST_F(ChannelPictures, AnAnswerPastThePicturesBoundIsAFailedFetch) {
  ServiceModel service;
  service.serviceId = 1003;
  service.serviceIcon = base() + "/bomb/logo.png";
  EXPECT_EQ(PSUtil::getServiceLogo(service)->name, Image::pictureNamed("ps_logo")->name);
  APPListModel app;
  app.appid = "9";
  app.appicon = base() + "/bomb/icon.png";
  EXPECT_EQ(APPUtil::getAPPLogo(app)->name, Image::pictureNamed("app_default_icon")->name);
  fetched();
  // Proves that both fetches really went out. Without this, the missing files below could simply
  // mean that nothing was asked for.
  EXPECT_TRUE(requested("/bomb/logo.png"));
  EXPECT_TRUE(requested("/bomb/icon.png"));
  EXPECT_FALSE(fs::exists(PSUtil::getServiceLogoPath(service)));
  EXPECT_FALSE(fs::exists(APPUtil::getAPPLogoPathWithURLStrWithAppid(app.appicon, app.appid)));
  EXPECT_EQ(PSUtil::getServiceLogo(service)->name, Image::pictureNamed("ps_logo")->name);
}

TEST_F(ChannelPictures, TheSpecialAccountKeepsItsOwnPicture) {
  ServiceModel service;
  service.serviceId = 9;
  // The special part stands at the end of a longer name, so the account is recognised by a part of
  // its name.
  service.serviceName = std::string("公司") + PSSpecialAccount::kNamePart;
  // A valid address, so the zero hits at the end show that the name decides before the icon is
  // looked at.
  service.serviceIcon = base() + "/ps/9.png";
  auto logo = PSUtil::getServiceLogo(service);
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->name, Image::pictureNamed(PSSpecialAccount::kLogoPicture)->name);
  fetched();
  EXPECT_EQ(hits_, 0);
}

// The deployment names its own special account and picture.
TEST_F(ChannelPictures, TheDeploymentNamesTheSpecialAccount) {
  // The settings are shared by the whole process, so the test changes a copy and puts the saved
  // ones back.
  const platform::DeploymentSettings saved = platform::DeploymentSettings::current();
  platform::DeploymentSettings settings = saved;
  settings.raw["special_ps_account_name"] = "客服";
  settings.raw["special_ps_account_logo"] = "Group_ios";
  platform::DeploymentSettings::setCurrent(settings);
  ServiceModel service;
  service.serviceId = 10;
  service.serviceName = "客服中心";
  service.serviceIcon = base() + "/ps/10.png";
  auto logo = PSUtil::getServiceLogo(service);
  ServiceModel old;
  old.serviceId = 11;
  // Once the deployment names an account, the built-in name part no longer counts, and this
  // service gets the ordinary default logo.
  old.serviceName = std::string("公司") + PSSpecialAccount::kNamePart;
  auto oldLogo = PSUtil::getServiceLogo(old);
  // Restored before the first ASSERT, because a failed ASSERT leaves the test at once and later
  // tests would run with these settings.
  platform::DeploymentSettings::setCurrent(saved);
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->name, Image::pictureNamed("Group_ios")->name);
  ASSERT_TRUE(oldLogo);
  EXPECT_EQ(oldLogo->name, Image::pictureNamed("ps_logo")->name);
  fetched();
  EXPECT_EQ(hits_, 0);
}

TEST_F(ChannelPictures, UrlKeysAndFileNames) {
  const std::string url = "http://apps.example.com/icons/mail.png";
  // A slash at the end does not change the key, so both spellings share one stored file.
  EXPECT_EQ(APPUtil::keyForURL(url), APPUtil::keyForURL(url + "/"));
  const std::string key = APPUtil::keyForURL(url);
  // The key is 32 upper-case hex digits, which is a digest of 128 bits.
  ASSERT_EQ(key.size(), 32u);
  for (char c : key) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << key;
  EXPECT_EQ(fs::path(APPUtil::getAPPLogoPathWithURLStrWithAppid(url, "7")),
            fs::path(StringUtil::getFileDir()) / "appIcons" / "7" / (key + ".png"));
  struct Case {
    const char* url;
    const char* extension;
  };
  // The extension comes from the last part of the path only. The query is dropped, the dot in the
  // folder "p.d" does not count, and neither does the one in a bare host name; ".png" is used when
  // nothing is found.
  const Case cases[] = {{"http://a.example/p/shot.jpg", ".jpg"},      {"http://a.example/p/shot", ".png"},
                        {"http://a.example/p/shot.jpg?x=1", ".jpg"},  {"http://a.example/p.d/shot", ".png"},
                        {"http://a.example/p/shot.j/../../x", ".png"}, {"http://a.example", ".png"}};
  for (const Case& c : cases) {
    EXPECT_EQ(fs::path(APPUtil::getAppSummaryPicWithURLStrWithAppid(c.url, "7")).extension(), c.extension) << c.url;
  }
  EXPECT_EQ(APPUtil::getStandartUrlStr("https://a.example/x"), "https://a.example/x");
  EXPECT_EQ(APPUtil::getStandartUrlStr("a.example/x"), "http://a.example/x");
  EXPECT_EQ(APPUtil::getNewAPPStateRecordOfApp("7").optype, 1);
  EXPECT_EQ(APPUtil::getNewAPPStateRecordOfApp("7").optime.size(), 8u);
}

TEST_F(ChannelPictures, ServerGivenAppIdsStayInsideTheirFolder) {
  const fs::path icons = fs::path(StringUtil::getFileDir()) / "appIcons";
  // The ids climb out, name the parent, are absolute (joining "/etc" to a path would replace it),
  // climb after a harmless first part, or are empty.
  for (const char* id : {"../../evil", "..", "/etc", "a/../../b", ""}) {
    APPListModel app;
    app.appid = id;
    app.appicon = base() + "/icon.png";
    EXPECT_TRUE(inside(APPUtil::getAPPResPath(app), icons)) << id;
    // inside() also accepts the folder itself, so this rules out an id such as "" that resolves to
    // "appIcons" and not to a folder below it.
    EXPECT_NE(fs::weakly_canonical(APPUtil::getAPPResPath(app)), fs::weakly_canonical(icons)) << id;
    EXPECT_TRUE(inside(APPUtil::getAPPLogoPathWithURLStrWithAppid(app.appicon, id), icons)) << id;
  }
}

TEST_F(ChannelPictures, AppIconIsFetchedOnceAndThenShownRounded) {
  APPListModel app;
  app.appid = "7";
  app.appicon = " " + base() + "/icons/mail.png ";
  // The list holds an empty entry, which must not stop the one after it, and an address without a
  // scheme.
  app.apppics = std::vector<std::string>{"", "127.0.0.1:" + std::to_string(port_) + "/pics/one.jpg"};
  EXPECT_EQ(APPUtil::getAPPLogo(app)->name, Image::pictureNamed("app_default_icon")->name);
  APPUtil::downloadAPPSummaryPics(app);
  fetched();
  EXPECT_TRUE(requested("/icons/mail.png"));
  EXPECT_TRUE(requested("/pics/one.jpg"));
  const int hits = hits_;
  auto icon = APPUtil::getAPPLogo(app);
  ASSERT_TRUE(icon);
  EXPECT_NE(icon->name, Image::pictureNamed("app_default_icon")->name);
  EXPECT_TRUE(APPUtil::getImageWithURLStrWithAppid("http://127.0.0.1:" + std::to_string(port_) + "/pics/one.jpg", "7"));
  fetched();
  EXPECT_EQ(hits_, hits);

  APPListModel none;
  none.appid = "8";
  none.appicon = "  ";
  // An app with a blank icon address gets no picture at all, unlike a service, which falls back to
  // its default logo.
  EXPECT_FALSE(APPUtil::getAPPLogo(none));
}

TEST_F(ChannelPictures, EscapingKeepsReservedCharactersAndEscapes) {
  // An escape already present stays as it is: "%41" must not become "%2541".
  EXPECT_EQ(channel_pictures::percentEscaped("http://h/a b?x=1&y=%41#f"), "http://h/a%20b?x=1&y=%41#f");
  // The character is three bytes in UTF-8, E5 9B BE, and each is escaped on its own.
  EXPECT_EQ(channel_pictures::percentEscaped("http://h/图"), "http://h/%E5%9B%BE");
  // This percent sign has no two hex digits after it, so it is no escape and is escaped itself.
  EXPECT_EQ(channel_pictures::percentEscaped("http://h/100%"), "http://h/100%25");
  EXPECT_TRUE(channel_pictures::isWebUrl("HTTPS://h.example/x"));
  EXPECT_FALSE(channel_pictures::isWebUrl("http://"));
  EXPECT_FALSE(channel_pictures::isWebUrl("file:///x"));
}

TEST_F(ChannelPictures, TheEntryRowAndTheOrganisationHeaderOfAContactsTree) {
  auto row = PSOrgViewUtil::pSTableViewCellWithReuseIdentifier("ps_cell");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->reuseIdentifier(), "ps_cell");
  EXPECT_EQ(row->accessoryType, platform::ui::TableViewCellAccessoryType::DisclosureIndicator);
  bool named = false;
  for (const auto& sub : row->contentView().subviews()) {
    auto* label = dynamic_cast<platform::ui::Label*>(sub.get());
    // Both sides would be equal if the lookup merely handed back its key, so the text must also
    // differ from the key.
    if (label && label->text == platform::Bundle::main().localizedString("public_service") &&
        label->text != "public_service") {
      named = true;
      EXPECT_EQ(label->frame(), platform::ui::Rect(50, 0, 200, 50));
    }
  }
  EXPECT_TRUE(named);
  for (int section : {0, 2, -1}) EXPECT_EQ(PSOrgViewUtil::orgViewForHeaderInSection(section), nullptr) << section;
  auto header = PSOrgViewUtil::orgViewForHeaderInSection(1);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->frame(), platform::ui::Rect(0, 0, 300, 30));
  ASSERT_EQ(header->subviews().size(), 1u);
  auto* title = dynamic_cast<platform::ui::Label*>(header->subviews()[0].get());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text, platform::Bundle::main().localizedString("org"));
  EXPECT_NE(title->text, "org");
}

TEST_F(ChannelPictures, TheEntryRowAndHeaderSpeakTheDeviceLanguageNotTheImOne) {
  struct Case {
    const char* device;
    const char* im;
    const char* entry;
    const char* header;
  };
  // The device and the IM language are opposite in each case, so a text taken from the wrong one
  // cannot pass.
  const Case cases[] = {
      {"zh-Hans", "en", "公众服务号", "组织架构"},
      {"en", "zh-Hans", "Public services", "Organisation"},
  };
  auto& bundle = platform::Bundle::main();
  const std::string deviceBefore = bundle.preferredLanguage();
  const std::string imBefore = LanUtil::bundleLanguage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    bundle.setPreferredLanguage(c.device);
    LanUtil::setUserlanguage(c.im);
    auto row = PSOrgViewUtil::pSTableViewCellWithReuseIdentifier("ps_cell");
    std::string entry;
    for (const auto& sub : row->contentView().subviews()) {
      if (auto* label = dynamic_cast<platform::ui::Label*>(sub.get())) entry = label->text;
    }
    EXPECT_EQ(entry, c.entry);
    auto header = PSOrgViewUtil::orgViewForHeaderInSection(1);
    ASSERT_TRUE(header && !header->subviews().empty());
    auto* title = dynamic_cast<platform::ui::Label*>(header->subviews()[0].get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, c.header);
  }
  bundle.setPreferredLanguage(deviceBefore);
  // If no IM language was set before, "zh-Hans" is set in place of an empty one.
  LanUtil::setUserlanguage(imBefore.empty() ? "zh-Hans" : imBefore);
}

}  // namespace
