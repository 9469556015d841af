# Writes the build's facts for the banner into OUT (a C++ source): the
# branch and revision of the commit the sources are at (and whether they hold
# changes not committed), the date and time of the build, its user and
# machine. Run as a step of every build that changes the program, or moves
# its commit (see BuildInfo.cmake), so that one small file is compiled again,
# not the program.
#   cmake -DSOURCE_DIR=... -DOUT=... -DVERSION=... -P BuildStamp.cmake
execute_process(COMMAND git rev-parse --abbrev-ref HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git rev-parse --short HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE revision OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(revision)
  execute_process(COMMAND git status --porcelain --untracked-files=no WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE changed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(changed)
    string(APPEND revision " with changes not committed")
  endif()
endif()
execute_process(COMMAND whoami OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND uname -norm OUTPUT_VARIABLE sysinfo OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(TIMESTAMP date "%Y-%m-%d")
string(TIMESTAMP time "%b %d %Y at %H:%M:%S")
foreach(v branch revision user sysinfo)
  if(NOT ${v})
    set(${v} "unknown")
  endif()
  string(REPLACE "\\" "/" ${v} "${${v}}")
  string(REPLACE "\"" "'" ${v} "${${v}}")
endforeach()
file(WRITE ${OUT}.new
"// Written by src/shell/BuildStamp.cmake at every build that changes the program.
#include \"shell/BuildInfo.h\"
namespace vesk_build {
const char* const version_text = \"Vesk Simulator; ${branch}; Version ${VERSION}; released ${date}; revision ${revision}\";
const char* const branch = \"${branch}\";
const char* const revision = \"${revision}\";
const char* const compile_time = \"${time}\";
const char* const user = \"${user}\";
const char* const sysinfo = \"${sysinfo}\";
} // namespace vesk_build
")
file(RENAME ${OUT}.new ${OUT})
