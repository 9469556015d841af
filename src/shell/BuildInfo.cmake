# Build facts for the banner: branch, revision, date and time, user and build
# machine. They are written (BuildStamp.cmake) into a small source compiled
# into the library vesk_build_stamp, which `target` links, again at every
# build in which a library of the program or a file of the shell changes, or
# the sources' commit moves (the git log of HEAD grows at every commit,
# checkout and reset): the banner tells the build's own commit and time, and
# a build that changes nothing compiles nothing.
function(vesk_build_info target)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/generated/shell/BuildStamp.cpp)
  set(depends ${PROJECT_SOURCE_DIR}/src/shell/BuildStamp.cmake)
  execute_process(COMMAND git rev-parse --git-path logs/HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(head_log)
    get_filename_component(head_log ${head_log} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    if(EXISTS ${head_log})
      list(APPEND depends ${head_log})
    endif()
  endif()
  # Every library of the program that the target builds on, and the shell's
  # own files.
  get_property(libraries GLOBAL PROPERTY VESK_LIBRARIES)
  list(REMOVE_ITEM libraries ${target})
  if(TARGET vesk_grammar)
    list(APPEND libraries vesk_grammar)
  endif()
  file(GLOB shell_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/*.cpp ${PROJECT_SOURCE_DIR}/src/shell/*.h)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated/shell
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${stamp} -DVERSION=${PROJECT_VERSION}
            -P ${PROJECT_SOURCE_DIR}/src/shell/BuildStamp.cmake
    DEPENDS ${depends} ${libraries} ${shell_files}
    COMMENT "Writing the build's commit and time for the banner"
    VERBATIM)
  add_library(vesk_build_stamp STATIC ${stamp})
  target_include_directories(vesk_build_stamp PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC vesk_build_stamp)
endfunction()
