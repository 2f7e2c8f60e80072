// The router's pages of the room search: the exact search form and the
// booking form, under their class names.
#pragma once

namespace office::meeting {

void registerSearchPages();

}  // namespace office::meeting
