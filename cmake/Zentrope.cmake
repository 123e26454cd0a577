# Helpers shared by every folder of the build.
#
# zentrope_library(<target> [DEPS <targets…>] [PRIVATE_DEPS <targets…>])
#   One static library made of the folder's *.cpp files (tests and fuzz targets excluded). The folder is
#   its include root, so users include "UserDefaults.h" and the like directly.
#
# zentrope_tests(<target> LABEL <unit|gui|x11|dbus> [DEPS <targets…>])
#   One test program made of the folder's *_test.cpp files, registered with CTest.
#
# Build time (decided at the end of configuration, so that every target gets it, also those
# made with add_executable in a folder of their own): in a Debug build the test programs'
# own sources compile without optimisation. They are the heaviest files of the build (GoogleTest,
# Qt and the sanitizers), and -O1 costs them about twice the time for code that mostly calls
# into the libraries, which keep -O1. A test program is any executable that links
# zentrope_testing.
# With ZENTROPE_UNITY_BUILD every library and program compiles its sources in batches, one
# translation unit per batch: most of a file's compile time is parsing the same Qt, standard
# and GoogleTest headers, which a batch parses once. So names private to a file (anonymous
# namespaces, static functions) must differ from those of the other files of its target.
option(ZENTROPE_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(ZENTROPE_UNITY_BUILD_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")

# Precompiled headers (ZENTROPE_PRECOMPILED_HEADERS): one precompiled header of the common
# standard and Qt headers, made once in zentrope_precompiled and reused by every target whose
# links reach Qt Widgets, which gives them the same flags. Decided at the end of configuration,
# when every target's links are known.
function(zentrope_links_widgets target out)
  set(pending "${target}")
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET "${current}")
      continue()
    endif()
    list(APPEND seen "${current}")
    if(current STREQUAL "Qt6::Widgets")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(imported "${current}" IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(links "${current}" LINK_LIBRARIES)
    get_target_property(interface "${current}" INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      list(APPEND pending "${link}")
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(zentrope_use_precompiled_headers)
  if(NOT ZENTROPE_PRECOMPILED_HEADERS)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY ZENTROPE_TARGETS)
  foreach(target IN LISTS targets)
    zentrope_links_widgets(${target} widgets)
    if(widgets)
      target_precompile_headers(${target} REUSE_FROM zentrope_precompiled)
    endif()
  endforeach()
endfunction()

function(zentrope_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zentrope_targets_below("${subdir}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Xlib's macros (Status, Bool, None, …) break the Qt headers of every file after it in a batch,
# so a source that includes an X11 header compiles on its own.
function(zentrope_keep_xlib_apart target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${sourceDir}" OUTPUT_VARIABLE path)
    if(EXISTS "${path}")
      file(STRINGS "${path}" xlib REGEX "^#include <X11/" LIMIT_COUNT 1)
      if(xlib)
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

function(zentrope_tune_build_time)
  zentrope_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(ZENTROPE_UNITY_BUILD)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZENTROPE_UNITY_BUILD_BATCH_SIZE})
      zentrope_keep_xlib_apart(${target})
      # GCC takes every source of a batch but the first for a header and then warns about each
      # class that uses a type of a file's anonymous namespace (GoogleTest fixtures, for one).
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(type STREQUAL "EXECUTABLE" AND "zentrope_testing" IN_LIST links)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL zentrope_tune_build_time)

function(zentrope_precompiled_donor)
  if(NOT ZENTROPE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/zentrope_precompiled.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the home of the shared precompiled header.\n")
  add_library(zentrope_precompiled STATIC "${source}")
  target_link_libraries(zentrope_precompiled PUBLIC Qt6::Widgets)
  target_precompile_headers(zentrope_precompiled PRIVATE "${PROJECT_SOURCE_DIR}/cmake/ZentropePrecompiled.h")
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL zentrope_use_precompiled_headers)
endfunction()

function(zentrope_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZENTROPE_TARGETS ${target})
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
  set_property(GLOBAL APPEND PROPERTY ZENTROPE_TARGETS ${exe})
  add_test(NAME ${exe} COMMAND ${exe})
  set(env "ZENTROPE_SHARE_DIR=${ZENTROPE_SHARE_DIR}" "ASAN_OPTIONS=detect_leaks=0")
  if(NOT ARG_LABEL STREQUAL "x11")
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${exe} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
