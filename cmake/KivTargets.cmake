# Helpers every folder uses to declare its targets.
#
#   kiv_add_program(name SOURCES ... [LIBS ...])       program into build/bin
#   kiv_add_shared(name SOURCES ... [LIBS ...])        shared library into build/lib
#   kiv_add_standin(name SOURCES ... [LIBS ...]
#                   [OUTPUT_NAME n] [SOVERSION v])     stand-in into build/lib/sim
#   kiv_add_gtest(name SOURCES ... [LIBS ...]
#                 [LOCKS lock] [ENV VAR=value ...])     GoogleTest executable, one CTest test per case
#   kiv_add_fuzzer(name SOURCES ... [LIBS ...]
#                  [CORPUS dir] [SECONDS n])           libFuzzer target, run from CTest for n seconds
#   kiv_write_if_changed(path content)                 writes a generated file only when its text changes
#   kiv_include_view(view [WHOLE] LINKS link=folder ...)
#                                                      an include folder build/include/<view> (below)
#   kiv_test_includes(view ...)                        views the tests and fuzz targets of this folder add
#   kiv_test_target(target)                            a test build made by hand: what kiv_add_gtest gives
#
# In the fuzz tree (KIV_FUZZ=ON) only fuzzers are meant to be built; the other
# helpers still declare their targets so that fuzzers may link libraries.

add_custom_target(all_fuzzers)

# A file configure generates (a linker version script, a note beside a binary)
# keeps its time stamp while its text stays the same, so that configuring an
# unchanged tree again relinks nothing.
function(kiv_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# Include views. No target has the repository root on its include path, only
# views: folders of build/include holding symbolic links, named as the
# includes spell them ("common/byteorder.h", "cli/config.h"), to the source
# folders the target may read; an include of any other folder does not
# compile. A linked folder's test folders (tests/, fuzz/, bench/, testing/)
# stay out of the view unless it is WHOLE (a test view). The links are made
# again at each configure; a file added to a linked folder is seen by the
# next build (the folder's listing is a configure dependency).
set(KIV_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
set(KIV_TEST_FOLDERS tests fuzz bench testing)
function(kiv_include_view view)
  cmake_parse_arguments(A "WHOLE" "" "LINKS" ${ARGN})
  set(root ${KIV_INCLUDE_DIR}/${view})
  file(REMOVE_RECURSE ${root})
  foreach(entry ${A_LINKS})
    # An empty link name puts the folder's contents at the top of the view.
    if(NOT entry MATCHES "^([^=]*)=(.+)$")
      message(FATAL_ERROR "kiv_include_view(${view}): '${entry}' is not link=folder")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(folder ${CMAKE_MATCH_2})
    set(link ${root})
    if(NOT name STREQUAL "")
      set(link ${root}/${name})
    elseif(A_WHOLE)
      message(FATAL_ERROR "kiv_include_view(${view}): a WHOLE view links folders by name")
    endif()
    if(NOT IS_DIRECTORY ${folder})
      message(FATAL_ERROR "kiv_include_view(${view}): no folder ${folder}")
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(A_WHOLE)
      file(CREATE_LINK ${folder} ${link} SYMBOLIC)
      continue()
    endif()
    file(MAKE_DIRECTORY ${link})
    file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
    foreach(child ${children})
      if(NOT (IS_DIRECTORY ${folder}/${child} AND child IN_LIST KIV_TEST_FOLDERS))
        file(CREATE_LINK ${folder}/${child} ${link}/${child} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
endfunction()

# The views every test and fuzz target declared in the calling folder (and the
# folders below it) adds to the shared test view (kiv_testing: sim/ and
# common/testing/). Called before the targets are declared.
macro(kiv_test_includes)
  foreach(kiv_view ${ARGN})
    list(APPEND KIV_TEST_INCLUDES ${KIV_INCLUDE_DIR}/${kiv_view})
  endforeach()
endmacro()

# The test view and the calling folder's test views, for a target that runs or
# builds tests; kiv_add_gtest, kiv_add_fuzzer and kiv_add_standin give them to
# theirs.
function(kiv_test_target target)
  target_include_directories(${target} PRIVATE ${KIV_TEST_INCLUDES})
  target_link_libraries(${target} PRIVATE kiv_testing)
  # The interpreter the simulated peers run under (the root CMakeLists.txt).
  target_compile_definitions(${target} PRIVATE KIV_PYTHON="${KIV_PYTHON}")
endfunction()

function(kiv_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KIV_BIN_DIR})
endfunction()

function(kiv_add_shared name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KIV_LIB_DIR})
endfunction()

function(kiv_add_standin name)
  cmake_parse_arguments(A "" "OUTPUT_NAME;SOVERSION" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  kiv_test_target(${name})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${KIV_SIM_DIR})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(A_SOVERSION)
    # A library loaded by its versioned name (libfoo.so.9): build exactly that file.
    set_target_properties(${name} PROPERTIES SUFFIX ".so.${A_SOVERSION}")
  endif()
endfunction()

function(kiv_add_gtest name)
  if(KIV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LOCKS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  kiv_test_target(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KIV_TEST_DIR})
  target_compile_definitions(${name} PRIVATE
    KIV_BIN_DIR="${KIV_BIN_DIR}" KIV_LIB_DIR="${KIV_LIB_DIR}" KIV_SIM_DIR="${KIV_SIM_DIR}"
    KIV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KIV_TEST_DIR="${KIV_TEST_DIR}")
  set(props TIMEOUT 300)
  if(A_LOCKS)
    # Test discovery writes the properties out unquoted, so a list of locks
    # would not survive it (joined, it would name one lock nobody else takes).
    list(LENGTH A_LOCKS lock_count)
    if(lock_count GREATER 1)
      message(FATAL_ERROR "kiv_add_gtest(${name}): one lock per test program")
    endif()
    list(APPEND props RESOURCE_LOCK "${A_LOCKS}")
  endif()
  if(A_ENV)
    # Run (and list) the cases through env(1): a list-valued ENVIRONMENT
    # property does not survive test discovery.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${A_ENV}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_PREFIX "${name}." PROPERTIES ${props})
endfunction()

# Links target with the test doubles its sources mark (common/testing/
# test_double.h): each KIV_DOUBLE("<symbol>") of a source becomes the linker's
# --wrap of that symbol, and the product's symbol must exist in the link.
function(kiv_link_doubles target)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "KIV_DOUBLE\\(\"[^\"]+\"\\)")
    set(found 0)
    foreach(line ${lines})
      string(REGEX MATCHALL "KIV_DOUBLE\\(\"[^\"]+\"\\)" marks "${line}")
      foreach(mark ${marks})
        string(REGEX REPLACE "KIV_DOUBLE\\(\"([^\"]+)\"\\)" "\\1" symbol "${mark}")
        target_link_options(${target} PRIVATE -Wl,--wrap=${symbol} -Wl,--require-defined=${symbol})
        math(EXPR found "${found} + 1")
      endforeach()
    endforeach()
    if(found EQUAL 0)
      message(FATAL_ERROR "kiv_link_doubles(${target}): ${source} marks no double")
    endif()
  endforeach()
endfunction()

function(kiv_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SECONDS)
    set(A_SECONDS 10)
  endif()
  set(seed "")
  if(A_CORPUS)
    get_filename_component(seed ${A_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(KIV_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    kiv_test_target(${name})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KIV_FUZZ_DIR})
    add_dependencies(all_fuzzers ${name})
    # The seed folder beside the binary, for scripts/fuzz-coverage.sh.
    kiv_write_if_changed(${KIV_FUZZ_DIR}/${name}.corpus "${seed}\n")
  else()
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_SOURCE_DIR}/scripts/run-fuzzer.sh
                     ${KIV_FUZZ_BIN_DIR}/${name} ${A_SECONDS}
                     ${CMAKE_BINARY_DIR}/fuzz-work/${name} "${seed}")
    # A fixed run of several seconds: started early, so that the suite's
    # short tests fill the gaps instead of waiting for it at the end.
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 600 LABELS fuzz COST ${A_SECONDS})
  endif()
endfunction()
