# Build facts for the banner: branch, revision, date, user and build machine,
# taken when the build is configured, into shell/BuildInfo.h in the build tree.
function(vesk_build_info target)
  execute_process(COMMAND git rev-parse --abbrev-ref HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE VESK_BUILD_BRANCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND git rev-parse --short HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE VESK_BUILD_REVISION OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND whoami OUTPUT_VARIABLE VESK_BUILD_USER OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND uname -norm OUTPUT_VARIABLE VESK_BUILD_SYSINFO OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(TIMESTAMP VESK_BUILD_RELEASE_DATE "%Y-%m-%d")
  foreach(v VESK_BUILD_BRANCH VESK_BUILD_REVISION VESK_BUILD_USER VESK_BUILD_SYSINFO)
    if(NOT ${v})
      set(${v} "unknown")
    endif()
    string(REPLACE "\"" "'" ${v} "${${v}}")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/src/shell/BuildInfo.h.in
                 ${CMAKE_CURRENT_BINARY_DIR}/generated/shell/BuildInfo.h @ONLY)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
