/*
 * Opens the C++ transcript of a run and formats text and numbers for it. The file name is settled
 * on each call, but the file is created only when FLAG_generate_cpp_output is nonzero; its stream
 * is then shared through ZuvDslCallerBase::cppfile, with the body of main left open.
 */
#include "language/transcript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "language/ZUVDSLCALLER.h"

int FLAG_generate_cpp_output = 0;
std::string out_cpp_filename;

namespace {
bool samePath(std::string const& a, std::string const& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // This sees through links but fails when a file does not exist yet, as a new transcript may
    // not; the normalized absolute paths are then compared instead.
    if (fs::equivalent(a, b, ec))
        return true;
    fs::path const pa = fs::absolute(a, ec).lexically_normal();
    fs::path const pb = fs::absolute(b, ec).lexically_normal();
    return pa == pb;
}
} // namespace

void set_outcppfile_name(std::string name, std::string const& script_path)
{
    out_cpp_filename = std::move(name);
    if (out_cpp_filename.find(".cpp") == std::string::npos)
        out_cpp_filename += ".cpp";
    else if (!script_path.empty() && samePath(out_cpp_filename, script_path))
        out_cpp_filename += ".cpp";
    if (FLAG_generate_cpp_output == 0)
        return;
    auto* file = new std::ofstream(out_cpp_filename, std::ios::out | std::ios::trunc);
    ZuvDslCallerBase::cppfile = file;
    *file << "#include \"VESK_API.h\"\n" << std::flush;
    *file << "\n" << std::flush;
    *file << "\n" << std::flush;
    *file << "int main()\n" << std::flush;
    *file << "{\n" << std::flush;
}

std::string cppStringLiteral(std::string const& text)
{
    std::string out = "\"";
    // Read as unsigned, bytes from 0x80 up are copied unchanged; as negative values they would
    // pass the c < 0x20 test.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                // Three octal digits end the escape, whatever follows.
                char buf[5];
                std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string transcriptNumber(double value)
{
    std::ostringstream os;
    // The classic locale gives a decimal point and no digit grouping, as C++ source needs: 1234567
    // becomes 1.23457e+06.
    os.imbue(std::locale::classic());
    os << value;
    return os.str();
}
