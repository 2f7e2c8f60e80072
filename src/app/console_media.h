// Console commands for the chat's voice clips and pictures: what the phone's
// microphone hears, the photo library and the camera's picture, holding the
// hold-to-talk button, and paging the picture gallery.
#pragma once

namespace app {

void installMediaConsoleCommands();

}  // namespace app
