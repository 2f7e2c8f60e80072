// Two list cells of the home's content: a news item (picture, title, brief,
// source and month-day date) and a report row, drawn like the notice row
// (title, "yyyy.MM.dd" date, unread marker: `OfficeRowCell`).
#pragma once

#include <cstdint>
#include <memory>

#include "NetWorks/cache/portal_store.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "shell/office_row_cell.h"

class NewsListCell : public platform::ui::TableViewCell {
 public:
  NewsListCell();
  static std::shared_ptr<NewsListCell> loadFromXib() { return std::make_shared<NewsListCell>(); }
  void setNewsEntity(const networks::ObjectPtr& news);
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> newsImageView;
  std::shared_ptr<platform::ui::Label> titleLabel;
  std::shared_ptr<platform::ui::Label> detailLabel;
  std::shared_ptr<platform::ui::Label> newsFromLabel;
  std::shared_ptr<platform::ui::Label> dateLabel;
  networks::ObjectPtr newsEntity;
};

class OfficeReportCell : public OfficeRowCell {
 public:
  static constexpr double kTitleWidthPoints = 253;

  OfficeReportCell();
  static std::shared_ptr<OfficeReportCell> loadFromXib() { return std::make_shared<OfficeReportCell>(); }
  void setReportEntity(const networks::ObjectPtr& report);
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::Label> sourceFromLabel;
  networks::ObjectPtr reportEntity;
};
