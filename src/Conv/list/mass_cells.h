// The cards of a mass message's conversation: a header band with the
// receiver and reply counts over the message body (text, voice, picture or
// long message) with a spinner while it is sent, and the tip row.
#pragma once

#include <string>

#include "Conv/list/mass_parent_cell.h"

class ConvRecord;

class MassTextCell : public MassParentCell {
 public:
  static constexpr int kHeaderButtonTag = 1002, kCounterTag = 1001, kBodyTag = 203, kSpinnerTag = 302;
  static constexpr double kCommonHeightPoints = 60;
  static constexpr double kBodyBandPoints = 60;

  explicit MassTextCell(const std::string& reuseIdentifier);
  virtual void configureCell(ConvRecord& record);
  static double cellHeight(ConvRecord& record);

  // The parts every card shares.
  static void addCommonView(platform::ui::TableViewCell& cell);
  static double getCommonHeight() { return kCommonHeightPoints; }
  static void configureCommonViewAndConvRecord(platform::ui::TableViewCell& cell, const ConvRecord& record);
  static void setBodyViewFrame(platform::ui::TableViewCell& cell);
  static double getHeightByBodyHeight(double bodyHeight);

 protected:
  MassTextCell(const std::string& reuseIdentifier, bool addBody);
  // Steps 1 and 2 of every card: the counter and the body's size.
  static void beginConfigure(platform::ui::TableViewCell& cell, const ConvRecord& record);
};

class MassRecordCell : public MassTextCell {
 public:
  explicit MassRecordCell(const std::string& reuseIdentifier);
  void configureCell(ConvRecord& record) override;
  static double cellHeight(ConvRecord& record);
};

class MassPicCell : public MassTextCell {
 public:
  static constexpr int kPictureTag = 400;
  explicit MassPicCell(const std::string& reuseIdentifier);
  void configureCell(ConvRecord& record) override;
  static double cellHeight(ConvRecord& record);
};

class LongMsgCell : public MassTextCell {
 public:
  explicit LongMsgCell(const std::string& reuseIdentifier);
  void configureCell(ConvRecord& record) override;
  static double cellHeight(ConvRecord& record);
};

class GroupInfoCell : public MassParentCell {
 public:
  explicit GroupInfoCell(const std::string& reuseIdentifier);
  void configureCell(ConvRecord& record);
  static double cellHeight(ConvRecord& record);
};
