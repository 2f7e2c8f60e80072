// A scratch card: a cover over a content view that a finger rubs away.
// When a touch ends the share uncovered of a fixed 95 x 28-point area of
// the cover is measured; once it passes the valid share the delegate hears
// it, once until the card is reset.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/view.h"

class ScratchView;

class ScratchViewDelegate {
 public:
  virtual ~ScratchViewDelegate() = default;
  virtual void scratchViewComplete(ScratchView& /*view*/) {}
};

// The covering surface: an 8-bit mask at the screen's scale, 0 where the
// cover still shows; strokes of the brush width clear it. The surface is
// drawn through that mask, so the cover disappears where it was rubbed.
class ScratchSurface : public platform::ui::View {
 public:
  static constexpr double kAreaXPoints = 38, kAreaYPoints = 14, kAreaWidthPoints = 95, kAreaHeightPoints = 28;

  ScratchSurface(platform::ui::Rect frame, double brush, ScratchView* owner);
  void setSizeBrush(double brush) { brush_ = brush; }
  void setCover(std::shared_ptr<platform::ui::View> container, platform::ui::Rect maskFrame);
  void setFrame(platform::ui::Rect frame) override;
  void touchesBegan(const platform::ui::Touch& t) override;
  void touchesMoved(const platform::ui::Touch& t) override;
  void touchesEnded(const platform::ui::Touch& t) override;
  // The share uncovered of the measured area, 0 to 1.
  double measuredShare() const;
  uint8_t maskAt(double x, double y) const;
  // The mask as the view layer draws it: opaque where the cover still shows.
  platform::ui::LayerMask currentMask() const override;
  // The card that owns the surface is gone (or made a fresh surface): a
  // surface kept alive elsewhere tells nobody from now on.
  void ownerGone() { owner_ = nullptr; }

 private:
  void stroke(platform::ui::Point from, platform::ui::Point to);
  void resetMask();
  double brush_;
  ScratchView* owner_;  // owns the surface; cleared when it goes
  double scale_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> mask_;
  mutable platform::ui::LayerMask drawn_mask_;  // made from mask_ when asked, until it changes
  platform::ui::Point last_;
  platform::ui::Rect mask_frame_;
  std::shared_ptr<platform::ui::View> cover_;
};

class ScratchView : public platform::ui::View {
 public:
  explicit ScratchView(platform::ui::Rect frame) : View(frame) {}
  ~ScratchView() override;
  ScratchView(const ScratchView&) = delete;
  ScratchView& operator=(const ScratchView&) = delete;
  void resetSTScratchView();
  void setMaskView(std::shared_ptr<platform::ui::View> view);
  void setContentView(std::shared_ptr<platform::ui::View> view);
  void setBackgroundView(std::shared_ptr<platform::ui::View> view);
  void setSizeBrush(float brush);
  void setFrame(platform::ui::Rect frame) override;
  // A touch on the surface ended.
  void scratchViewComplete();
  void scratchViewCompleteWith(bool complete);

  std::shared_ptr<platform::ui::View> contentView;
  std::shared_ptr<platform::ui::View> backgroundView;
  std::shared_ptr<platform::ui::View> maskView;
  float sizeBrush = 20;
  float curPercent = 0;
  float validPercent = 0.5f;
  std::weak_ptr<ScratchViewDelegate> delegate;
  std::shared_ptr<ScratchSurface> sv;
  bool showResult = true;
};
