// Console commands for the phone's motion and the augmented-reality view:
// `motion` feeds compass headings, accelerations (the phone held at a tilt)
// and the device's orientation to the motion stand-in; `ar` opens the
// augmented-reality view, which no page of the portal opens, with its
// sample points around a position.
#pragma once

namespace app {

void installMotionConsoleCommands();

}  // namespace app
