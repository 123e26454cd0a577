# Services whose libraries are large (FFmpeg, Qt Multimedia, Tesseract, ZXing, dlib with BLAS and
# LAPACK, libphonenumber) live in plug-in modules that the programs do not link: the dynamic loader
# would otherwise map them, and relocate them, before Zentrope could even take its bus name. Each
# service keeps a small front in the program (the same public API) that loads its module on first
# use (platform/plugins/PluginLoader).
#
# Modules sit in lib/zentrope/plugins under the prefix, the build tree mirrors that, and the front
# finds them from the running program's own location, never from a search path:
#   <prefix>/bin/zentrope
#   <prefix>/lib/zentrope/plugins/<module>.so
#
# zentrope_plugin(<target> MODULE <name> IMPLEMENTATION <files…> ENTRY <file>
#                 [DEPS <targets…>] [PRIVATE_DEPS <targets…>] [IMPLEMENTATION_DEPS <targets…>])
#   <target>                 what users link, as with zentrope_library: the front of the folder's
#                            *.cpp files other than the implementation and the entry, and the
#                            build-order dependency that makes sure the module is there to load.
#   <target>_implementation  the implementation files with the heavy libraries (IMPLEMENTATION_DEPS),
#                            for tests and benchmarks that use the concrete classes directly.
#   <target>_module          MODULE library <name>.so: the entry file (its one extern "C" factory,
#                            marked ZENTROPE_PLUGIN_ENTRY) and the implementation.
#
# Duplicated globals, chosen deliberately: a module links private copies of the small static
# libraries it needs (its service's front, logging, dispatch). They stay private: the module's
# code is compiled with hidden visibility and the archives linked into it are hidden as well
# (--exclude-libs), so its only exported symbol is its entry, and neither the program nor the
# module ever binds to the other's copy. Nothing a module uses of those copies keeps state of its
# own outside Qt: logging categories register with QtCore's one registry, a SerialQueue owns only
# its thread, and the service singletons (SharedService) in the fronts are used by the program
# alone. Exporting the program's symbols to the modules (ENABLE_EXPORTS) was not taken: a module
# would then load only into programs that happen to link every helper it needs, which the tests
# and benchmarks that load the same modules do not.

set(ZENTROPE_PLUGIN_DIR "lib/zentrope/plugins")

# A module is a shared object: every static library it links must be position-independent code.
# Most are already (Qt asks it of everything that links it); the rest are found once every
# target's links are known, at the end of configuration.
function(zentrope_plugin_position_independent)
  get_property(pending GLOBAL PROPERTY ZENTROPE_PLUGIN_MODULES)
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current IN_LIST seen OR NOT TARGET "${current}")
      continue()
    endif()
    list(APPEND seen "${current}")
    get_target_property(imported "${current}" IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type "${current}" TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      set_target_properties("${current}" PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    get_target_property(links "${current}" LINK_LIBRARIES)
    get_target_property(interface "${current}" INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link)
        list(APPEND pending "${link}")
      endif()
    endforeach()
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL zentrope_plugin_position_independent)

function(zentrope_plugin target)
  cmake_parse_arguments(ARG "" "MODULE;ENTRY" "IMPLEMENTATION;DEPS;PRIVATE_DEPS;IMPLEMENTATION_DEPS" ${ARGN})
  list(TRANSFORM ARG_IMPLEMENTATION PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  set(entry "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_ENTRY}")

  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  list(REMOVE_ITEM sources ${ARG_IMPLEMENTATION} "${entry}")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${target}_front STATIC ${sources} ${headers})
  target_include_directories(${target}_front PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target}_front PUBLIC ${ARG_DEPS} zentrope_plugins PRIVATE ${ARG_PRIVATE_DEPS})

  add_library(${target}_implementation STATIC ${ARG_IMPLEMENTATION})
  target_link_libraries(${target}_implementation PUBLIC ${target}_front PRIVATE ${ARG_IMPLEMENTATION_DEPS})

  set(module ${target}_module)
  add_library(${module} MODULE "${entry}")
  target_link_libraries(${module} PRIVATE ${target}_implementation ${ARG_IMPLEMENTATION_DEPS})
  set_target_properties(${module} PROPERTIES
    PREFIX "" OUTPUT_NAME "${ARG_MODULE}"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/${ZENTROPE_PLUGIN_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${module} PRIVATE "LINKER:--exclude-libs,ALL")
  if(NOT ZENTROPE_SANITIZE AND NOT ZENTROPE_FUZZ)
    # Every symbol resolved at link time: a module that needs the program's symbols fails to
    # build rather than to load. (The sanitizers' and libFuzzer's run-times are the program's.)
    target_link_options(${module} PRIVATE "LINKER:-z,defs")
  endif()
  install(TARGETS ${module} LIBRARY DESTINATION "${ZENTROPE_PLUGIN_DIR}")

  # What users link. A module is no link dependency, so the build order is said here: whatever
  # links the service gets its module built.
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${target}_front)
  add_dependencies(${target} ${module})
  set_property(GLOBAL APPEND PROPERTY ZENTROPE_TARGETS ${target}_front ${target}_implementation ${module})
  set_property(GLOBAL APPEND PROPERTY ZENTROPE_PLUGIN_MODULES ${module})
endfunction()
