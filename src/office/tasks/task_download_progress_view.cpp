/*
 * Runs one attachment download and draws how far it has got. The factory checks the address,
 * creates the view, makes it the download's delegate and hands the download to the shared manager.
 * Manager callbacks then arrive at the delegate methods, which move the label and bar through
 * setProgress or pass the outcome to the finish and failed handlers. The caller sets those
 * handlers on the returned view.
 */
#include "office/tasks/task_download_progress_view.h"

#include <cmath>

#include "platform/console_log.h"
#include "shell/link_policy.h"

namespace {
using platform::ui::Rect;
}  // namespace

TaskDownloadProgressView::TaskDownloadProgressView()
    : platform::ui::View(Rect(0, 0, kWidthPoints, kHeightPoints)) {
  numberLabel = std::make_shared<platform::ui::Label>(Rect(kWidthPoints / 2 - 20, 0, 40, 20));
  numberLabel->textAlignment = platform::ui::TextAlignment::Center;
  numberLabel->backgroundColor = platform::ui::Color::clear();
  numberLabel->text = "0%";
  addSubview(numberLabel);
  bar = std::make_shared<platform::ui::View>(Rect(0, 20, 0, 10));
  bar->backgroundColor = platform::ui::Color::rgb255(48, 131, 16);
  addSubview(bar);
}

TaskDownloadProgressView::~TaskDownloadProgressView() = default;

std::shared_ptr<TaskDownloadProgressView> TaskDownloadProgressView::initWithDownloadURL(const std::string& url) {
  // The address comes from the server's history: only what the link policy
  // allows is fetched.
  if (!shell::links::isAllowedWebLink(url)) {
    platform::Console::log("attachment address refused by the link policy");
    return nullptr;
  }
  auto view = std::make_shared<TaskDownloadProgressView>();
  view->download = std::make_shared<DownloadApi>(url);
  // Shares the view's ownership count while pointing at its delegate base, so no second owner of
  // the same object is created.
  view->download->delegate = std::shared_ptr<DownloadApiDelegate>(view, static_cast<DownloadApiDelegate*>(view.get()));
  // A URL already under way is not fetched twice: this view then stays at 0%.
  DownloadManager::sharedInstance().executeDownloadApi(view->download);
  return view;
}

void TaskDownloadProgressView::cancelDownload() {
  if (download) DownloadManager::sharedInstance().cancelDownloadApi(*download);
}

void TaskDownloadProgressView::setProgress(float progress) {
  progress_ = std::clamp(progress, 0.0f, 1.0f);
  numberLabel->text = std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%";
  Rect f = bar->frame();
  // Half done gives 125 of the 250 points and the label "50%".
  f.size.width = progress_ * bounds().size.width;
  bar->setFrame(f);
}

void TaskDownloadProgressView::downloadNewProcess(DownloadApi*, float progress) { setProgress(progress); }

void TaskDownloadProgressView::downloadFinishResponseData(DownloadApi*, const std::string& data) {
  // Without a finish handler the result is dropped and the display stays where it was.
  if (!finish) return;
  setProgress(1);
  // Called through a copy, so the handler may replace or clear finish while it runs.
  auto done = finish;
  done(data);
}

void TaskDownloadProgressView::downloadFailedError(DownloadApi*, const networks::RequestError&) {
  if (failed) failed();
}
