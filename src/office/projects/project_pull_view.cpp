#include "office/projects/project_pull_view.h"

#include "shell/shell_texts.h"

namespace office {

void ProjectPullView::follow() {
  WaterRefreshLoadMoreView* control = view();
  if (!control) return;
  // A refresh whose answer the provider files as a further page (the
  // project's all-tasks list adds later refreshes to what it holds) comes
  // back as a load-more; the refresh the user started still ends.
  const auto& provider = page_.myProvider;
  if (control->isRefreshing() && provider && provider->internalStatus != DataProvider::kRefreshing) {
    control->endRefreshWithRemindsWordsRemindImage(shell::localizedText("portal_latest_loaded"), nullptr);
  }
}

}  // namespace office
