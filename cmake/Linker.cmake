# Working builds link with the fastest linker the machine has (mold, else lld, else gold): the tests and the
# benchmarks are some thirty binaries of the whole game each, and GNU ld spends longer on them than the compiler
# spends on a one-line change. What ships (Release) links with the system's linker, as Debian builds it.
# PONDREL_LINKER picks one by hand (mold, lld, gold, bfd); empty means the first that works here.
set(PONDREL_LINKER "" CACHE STRING "linker for -fuse-ld= (empty: mold, lld or gold when present; Release: default)")
if(PONDREL_LINKER)
  set(candidates ${PONDREL_LINKER})
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  set(candidates mold lld gold)
endif()
include(CheckLinkerFlag)
foreach(ld ${candidates})
  check_linker_flag(CXX -fuse-ld=${ld} PONDREL_HAVE_LINKER_${ld})
  if(PONDREL_HAVE_LINKER_${ld})
    add_link_options(-fuse-ld=${ld})
    message(STATUS "Linking with ${ld}")
    break()
  endif()
endforeach()
