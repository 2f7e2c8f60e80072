// The forward-target picker's openers that reach across the libraries: the
// file assistant opens it with its chosen files, and its "new chat" row
// opens the member picker.
#pragma once

namespace app {

void installForwardOpeners();
void removeForwardOpeners();

}  // namespace app
