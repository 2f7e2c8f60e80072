// The profile screens and the member picker are header-only for now; this
// unit gives the library its object file and checks the headers stand alone.
#include "org/new_choose_member_view_controller.h"
#include "org/user_info_view_controller.h"
