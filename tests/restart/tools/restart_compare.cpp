// restart_compare [--tolerance T] EXPECTED SAVED
//
// Compares a restart file this build saved with the file expected of it by
// what they hold (see support/RestartLayout.h): the same items in the same
// order, every count, tag, flag, integer and text equal, every floating-point
// value equal within the tolerance of its record, each file's checksum its
// own bytes' CRC-32. Prints what differs and exits 1, or prints how close the
// values came and exits 0; 2 when a file does not read. --tolerance replaces
// the relative tolerance of the values (0: bit for bit).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "../support/RestartLayout.h"
#include "shell/Startup.h"

namespace {

restart_layout::Bytes bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    // Holding the parser's address links every command function, and with
    // them every class a restart file can name, as into the program.
    static int (*volatile parser)(int, char**) = &start_parser;
    (void)parser;

    restart_layout::Options options;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--tolerance") {
        options.tolerance = std::stod(argv[2]);
        first = 3;
    }
    if (argc != first + 2) {
        std::cerr << "usage: restart_compare [--tolerance T] EXPECTED SAVED\n";
        return 2;
    }
    const std::string expectedFile = argv[first], savedFile = argv[first + 1];
    std::string why;
    const auto expectedLayout = restart_layout::layoutOf(expectedFile, &why);
    if (!expectedLayout) {
        std::cout << expectedFile << " does not read: " << why << "\n";
        return 2;
    }
    const auto savedLayout = restart_layout::layoutOf(savedFile, &why);
    if (!savedLayout) {
        std::cout << savedFile << " does not read: " << why << "\n";
        return 1;
    }
    const restart_layout::Comparison c =
        restart_layout::compare(bytesOf(expectedFile), *expectedLayout, bytesOf(savedFile), *savedLayout, options);
    for (const std::string& line : c.differences) std::cout << line << "\n";
    std::cout << c.values << " floating-point values, " << c.valuesNotBitForBit
              << " not bit for bit, the largest difference " << c.largestRelativeDifference
              << " of its record's largest magnitude (" << c.roundOffRecords
              << " records of round-off only)\n";
    return c.differences.empty() ? 0 : 1;
}
