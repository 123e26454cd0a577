# Helpers shared by every folder of the build.
#
# zentrope_library(<target> [DEPS <targets…>] [PRIVATE_DEPS <targets…>])
#   One static library made of the folder's *.cpp files (tests and fuzz targets excluded). The folder is
#   its include root, so users include "UserDefaults.h" and the like directly.
#
# zentrope_tests(<target> LABEL <unit|gui|x11|dbus> [DEPS <targets…>])
#   One test program made of the folder's *_test.cpp files, registered with CTest.

function(zentrope_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

function(zentrope_tests target)
  if(NOT ZENTROPE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  set(exe ${target}_tests)
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${target} ${ARG_DEPS} zentrope_testing)
  add_test(NAME ${exe} COMMAND ${exe})
  set(env "ZENTROPE_SHARE_DIR=${ZENTROPE_SHARE_DIR}" "ASAN_OPTIONS=detect_leaks=0")
  if(NOT ARG_LABEL STREQUAL "x11")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${exe} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
