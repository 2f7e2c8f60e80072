# Links with mold, or else lld, when the compiler can use it: GNU ld spends
# many times their CPU time on the large test and benchmark programs, which
# every build links again. ORVIX_LINKER names another one (for example
# "bfd" for GNU ld).
include(CheckLinkerFlag)
set(ORVIX_LINKER "" CACHE STRING "Linker passed as -fuse-ld= (empty: mold, else lld, else the default)")
set(orvix_linker ${ORVIX_LINKER})
if(NOT orvix_linker)
  foreach(candidate mold lld)
    check_linker_flag(CXX "-fuse-ld=${candidate}" ORVIX_CAN_LINK_WITH_${candidate})
    if(ORVIX_CAN_LINK_WITH_${candidate})
      set(orvix_linker ${candidate})
      break()
    endif()
  endforeach()
endif()
if(orvix_linker)
  add_link_options(-fuse-ld=${orvix_linker})
  message(STATUS "Linking with ${orvix_linker}")
endif()
