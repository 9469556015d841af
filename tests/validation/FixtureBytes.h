#ifndef VESK_TESTS_VALIDATION_FIXTUREBYTES_H
#define VESK_TESTS_VALIDATION_FIXTUREBYTES_H

#include <zlib.h>

#include <string>

// A restart fixture an earlier build saved (gzip-compressed), whole; empty
// where it cannot be read.
inline std::string fixtureBytes(const std::string& relative) {
    const std::string path = std::string(VESK_SOURCE_DIR) + "/tests/restart/fixtures/" + relative;
    std::string content;
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return content;
    char buffer[1 << 16];
    for (int got; (got = gzread(in, buffer, sizeof buffer)) > 0;) content.append(buffer, static_cast<std::size_t>(got));
    gzclose(in);
    return content;
}

#endif
