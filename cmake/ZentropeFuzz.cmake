# Fuzz targets: one libFuzzer entry point (LLVMFuzzerTestOneInput) per <name>_fuzz.cpp.
#
# zentrope_fuzz(<name> DEPS <targets…>)
#   Compiles <name>_fuzz.cpp of the calling folder.
#   - With ZENTROPE_FUZZ (clang, scripts/fuzz): the libFuzzer program bin/<name>_fuzz, listed in
#     <build>/fuzz-targets.txt with its saved corpus, <folder>/corpus/<name>/.
#   - In the ordinary test build: bin/<name>_fuzz_replay, which feeds every file of the saved
#     corpus (seeds and the reproducers of past faults) to the entry point, registered with
#     CTest as a unit test.

option(ZENTROPE_FUZZ "Build the libFuzzer targets (clang 16 or later)" OFF)

set(ZENTROPE_FUZZ_MANIFEST "${CMAKE_BINARY_DIR}/fuzz-targets.txt")

if(ZENTROPE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZENTROPE_FUZZ needs clang (scripts/fuzz configures it)")
  endif()
  # Every library is instrumented for coverage; only the fuzz programs link libFuzzer's main.
  # The list is named relative to the build folder, where every compiler runs, so that the
  # compiler cache serves clones in other folders too. The cache does not read the list itself:
  # its digest on the command line makes a changed list compile everything again.
  set(ignored "${CMAKE_CURRENT_LIST_DIR}/ZentropeFuzzCoverageIgnore.txt")
  file(RELATIVE_PATH ignoredFromBuild "${CMAKE_BINARY_DIR}" "${ignored}")
  file(SHA1 "${ignored}" ignoredDigest)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ignored}")
  add_compile_options(-fsanitize=fuzzer-no-link "-fsanitize-coverage-ignorelist=${ignoredFromBuild}"
                      "-DZENTROPE_FUZZ_COVERAGE_IGNORED=${ignoredDigest}")
  # libstdc++ 12 offers std::expected only when __cpp_concepts is 202002L; clang 16 implements
  # what it needs (P0848) but still announces the older value.
  add_compile_options(-Wno-macro-redefined -D__cpp_concepts=202002L)
  add_custom_target(zentrope_fuzzers)
  file(WRITE "${ZENTROPE_FUZZ_MANIFEST}" "")
elseif(ZENTROPE_BUILD_TESTS)
  add_library(zentrope_fuzz_replay STATIC "${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp")
endif()

function(zentrope_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/${name}_fuzz.cpp")
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}")
  if(ZENTROPE_FUZZ)
    add_executable(${name}_fuzz ${source})
    target_link_libraries(${name}_fuzz PRIVATE ${ARG_DEPS})
    target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
    add_dependencies(zentrope_fuzzers ${name}_fuzz)
    file(APPEND "${ZENTROPE_FUZZ_MANIFEST}" "${name}\t${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name}_fuzz\t${corpus}\n")
  elseif(ZENTROPE_BUILD_TESTS)
    set(exe ${name}_fuzz_replay)
    add_executable(${exe} ${source})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} zentrope_fuzz_replay)
    add_test(NAME ${exe} COMMAND ${exe} "${corpus}")
    set_tests_properties(${exe} PROPERTIES LABELS unit TIMEOUT 600 ENVIRONMENT
      "ZENTROPE_SHARE_DIR=${ZENTROPE_SHARE_DIR};ASAN_OPTIONS=detect_leaks=0;QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
