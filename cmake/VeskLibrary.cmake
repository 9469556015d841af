# vesk_library(NAME DIR [REGISTERS] [DEPS lib...] [SOURCES extra...])
# One library per folder of src/: every .cpp below DIR (but not below a nested
# folder that is a library of its own, listed in EXCLUDE) is compiled into vesk_NAME.
# A folder with no sources yet gives an interface library, so dependants link
# it the same way before and after it has code.
#
# REGISTERS: the library's files register classes at start-up (rows of
# domain/ClassRegistry.h), which run only if the linker keeps their object
# files. The code is then compiled into vesk_NAME_archive, and vesk_NAME is an
# interface library that links that archive whole, so every program that
# names vesk_NAME, whatever the path, keeps every registration.
function(vesk_library name dir)
  cmake_parse_arguments(ARG "REGISTERS" "" "DEPS;SOURCES;EXCLUDE;EXCLUDE_FILES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE_FILES)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}$")
  endforeach()
  list(APPEND srcs ${ARG_SOURCES})
  set(target vesk_${name})
  if(srcs)
    set(lib ${target})
    if(ARG_REGISTERS)
      set(lib ${target}_archive)
      add_library(${target} INTERFACE)
      target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
    add_library(${lib} STATIC ${srcs})
    # Every library that holds code, for the steps that follow any change
    # of the program (shell/BuildInfo.cmake).
    set_property(GLOBAL APPEND PROPERTY VESK_LIBRARIES ${lib})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${lib} PRIVATE -Wall -Wextra)
    target_link_libraries(${lib} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# vesk_test(NAME DIR DEPS lib...)
# One GoogleTest program per folder of tests/, from every .cpp below DIR.
function(vesk_test name dir)
  cmake_parse_arguments(ARG "NOT_WHOLE" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${dir}/${ex}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/OneBlasThread.cpp
                 ${PROJECT_SOURCE_DIR}/tests/TestWatchdog.cpp)
  target_compile_options(test_${name} PRIVATE -Wall -Wextra)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    VESK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VESK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # CTest runs each test in a process of its own, which hides a test that
  # leans on what another left behind (a process-wide table, a count, an
  # object a wipe keeps): the whole program runs again in one process, its
  # tests shuffled and twice over, in a folder of its own so that it does
  # not meet the single runs' scratch files. A program whose tests take
  # minutes each (NOT_WHOLE) is left to its single runs.
  if(NOT ARG_NOT_WHOLE)
    set(whole ${CMAKE_CURRENT_BINARY_DIR}/whole/${name})
    file(MAKE_DIRECTORY ${whole})
    add_test(NAME ${name}.whole_program_shuffled_and_repeated
             COMMAND test_${name} --gtest_shuffle --gtest_repeat=2 --gtest_brief=1
             WORKING_DIRECTORY ${whole})
  endif()
endfunction()
