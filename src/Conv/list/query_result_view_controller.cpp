#include "Conv/list/query_result_view_controller.h"

#include "Conv/list/query_result_cell.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/query_dao.h"
#include "store/records/conversation.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

QueryResultViewController::QueryResultViewController(std::shared_ptr<Conversation> conv, std::string searchStr)
    : conv_(std::move(conv)), search_str_(std::move(searchStr)) {
  if (conv_) setTitle(conv_->getConvTitle());
}

void QueryResultViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  if (auto query = QueryDAO::getDatabase(); query && conv_) {
    records_ = query->getSearchResultsByConversationAndSearchStr(*conv_, search_str_).value_or(store::ConvList{});
  }
  table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
  table_->setDataSource(this);
  table_->setDelegate(this);
  UIAdapterUtil::setExtraCellLineHidden(*table_);
  view()->addSubview(table_);
  table_->reloadData();
}

int QueryResultViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(records_.size());
}

TableViewCellPtr QueryResultViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<QueryResultCell>(t.dequeueReusableCellWithIdentifier("Cell1"));
  if (!cell) cell = std::make_shared<QueryResultCell>("Cell1");
  cell->setFrame(Rect(0, 0, t.bounds().width(), 64));
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < records_.size()) {
    auto& conv = *records_[static_cast<size_t>(ip.row)];
    conv.displayTime = true;
    conv.displayRcvMsgFlag = false;
    conv.specialStr = search_str_;
    cell->configSearchResultCell(conv);
    // A record row shows its time beside the name.
    cell->configTime(conv);
  }
  return cell;
}

void QueryResultViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  t.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= records_.size() || !navigationController()) return;
  auto conv = records_[static_cast<size_t>(ip.row)];
  auto talk = talkSessionViewController::getTalkSession();
  talk->setTalkType(conv->conv_type.get());
  talk->setConvId(conv->conv_id.get());
  talk->setNeedUpdateTag(true);
  talk->setTitleStr(conv->getConvTitle());
  talk->setConvEmps(conv->getConvEmps().value_or(std::vector<std::shared_ptr<Emp>>{}));
  navigationController()->pushViewController(talk, true);
}
