/*
 * Holds the tee's one char instantiation and FileTee's set-up.
 */
#include "shell/Miscellaneous/LogFile/TeeStream.h"

template class basic_streamtee<char>;

FileTee::FileTee(std::ostream& stream, const char* file_name)
    : file_(file_name, std::ios::out | std::ios::app), tee_(file_)
{
    // file_ is already primary, so it takes text first.
    tee_.attach(stream);
}
