// A text measurer that takes its advances and line heights from the font the
// pictures are drawn with, so the lines the view layer breaks are the lines
// pango draws. The application installs it; tests keep the metric model
// unless they install it themselves.
#pragma once

#include <memory>

#include "platform/ui/text_measurer.h"

namespace render {

class PangoTextMeasurer final : public platform::ui::TextMeasurer {
 public:
  PangoTextMeasurer();
  ~PangoTextMeasurer() override;
  PangoTextMeasurer(const PangoTextMeasurer&) = delete;
  PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

  // Safe from any thread; each character is measured once per weight.
  double advance(char16_t unit, const platform::ui::Font& font) const override;
  double lineHeight(const platform::ui::Font& font) const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
