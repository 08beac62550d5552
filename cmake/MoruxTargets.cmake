# Helpers for the project's deliverables.

add_library(morux_public INTERFACE)
target_include_directories(morux_public INTERFACE ${PROJECT_SOURCE_DIR}/include)

# A library that morux loads with dlopen: no "lib" prefix, ".so" suffix, only
# EXPORT-marked names visible, built straight into its folder of build/stage.
#   morux_add_module(name DESTINATION dir SOURCES ...)
function(morux_add_module name)
  cmake_parse_arguments(ARG "" "DESTINATION" "SOURCES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE morux_public)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${MORUX_STAGE}/${ARG_DESTINATION})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# The effect banks: every effect folder (effects/<name> with a CMakeLists.txt,
# the shared frame aside) in byte order of the names, eight to a sub-bank, so
# that adding an effect is adding its folder.
file(GLOB morux_effect_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/effects/*)
set(MORUX_EFFECT_ORDER)
foreach(dir ${morux_effect_dirs})
  get_filename_component(name ${dir} NAME)
  if(NOT name STREQUAL "frame" AND EXISTS ${dir}/CMakeLists.txt)
    list(APPEND MORUX_EFFECT_ORDER ${name})
  endif()
endforeach()
list(SORT MORUX_EFFECT_ORDER)

# An effect library staged into its sub-bank.
#   morux_add_effect(name SOURCES ...)
function(morux_add_effect name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  list(FIND MORUX_EFFECT_ORDER ${name} index)
  if(index LESS 0)
    message(FATAL_ERROR "effect ${name} has no place in MORUX_EFFECT_ORDER")
  endif()
  math(EXPR subbank "${index} / 8")
  morux_add_module(${name} DESTINATION effect_bank000/subbank0${subbank} SOURCES ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE morux_effect_frame)
endfunction()

# A GoogleTest executable registered as one test.
#   morux_add_test(name SOURCES ... LIBS ...)
function(morux_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# A GoogleTest executable that needs a display: run under its own Xvfb server.
#   morux_add_gl_test(name SOURCES ... LIBS ...)
function(morux_add_gl_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} morux_gl_test_support GTest::gtest GTest::gtest_main)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with_xvfb.sh 1024x768 $<TARGET_FILE:${name}>)
endfunction()
