# Adds every direct child folder of DIR that holds a CMakeLists.txt, so a new
# package folder joins the build without touching a shared list.
function(velmora_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# Every target defined in DIR and the folders below it.
function(velmora_collect_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    velmora_collect_targets(child_targets ${child})
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# zum_package(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One foundation package: a static library whose public header sits in its folder.
function(zum_package name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/zum)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY VELMORA_ZUM_PACKAGES ${name})
endfunction()

# velmora_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest executable; each test case becomes its own CTest test.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
  # Labels are set after discovery: PROPERTIES splits a list of labels into
  # separate words, and "ctest -L concurrency" would then find nothing.
  set(label_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_script}
       "foreach(t IN LISTS ${name}_TESTS)\n"
       "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${ARG_LABELS}\")\n"
       "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_script})
  # The sanitizer builds compile only the executables they run.
  foreach(label IN LISTS ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY VELMORA_TESTS_LABELLED_${label} ${name})
  endforeach()
endfunction()

# One build target per test label ("tests_unit", "tests_concurrency"), so a
# build folder can compile just the tests it is going to run.
function(velmora_add_label_targets)
  foreach(label unit concurrency)
    get_property(targets GLOBAL PROPERTY VELMORA_TESTS_LABELLED_${label})
    add_custom_target(tests_${label})
    if(targets)
      add_dependencies(tests_${label} ${targets})
    endif()
  endforeach()
endfunction()

# velmora_ui_module(NAME LOADED_BY TARGET DIR_DEFINE MACRO SOURCES ... LINKS ...)
# A loadable module of the window layer, built beside the program in the build's ui/ folder;
# TARGET, which loads it, is built after it and finds that folder in MACRO.
function(velmora_ui_module name)
  cmake_parse_arguments(ARG "" "LOADED_BY;DIR_DEFINE" "SOURCES;LINKS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/ui)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/ui)
  add_dependencies(${ARG_LOADED_BY} ${name})
  target_compile_definitions(${ARG_LOADED_BY} PRIVATE ${ARG_DIR_DEFINE}="${CMAKE_BINARY_DIR}/ui")
endfunction()
