// Facts and defaults of the headless shell, in one place.
#pragma once

namespace shell {

// The screen the headless application pretends to have (points and scale).
constexpr double kScreenWidthPoints = 375;
constexpr double kScreenHeightPoints = 667;
constexpr double kScreenScale = 2;

}  // namespace shell
