/*
 * Compresses buffers into zlib streams with one libdeflate compressor per level, made at first use
 * and reused until destruction.
 */
#include "output/ChunkCompressor.h"

#include <libdeflate.h>

ChunkCompressor::~ChunkCompressor() {
    for (libdeflate_compressor* c : compressors)
        if (c != nullptr) libdeflate_free_compressor(c);
}

const std::vector<unsigned char>& ChunkCompressor::compress(const void* data, std::size_t nbytes, unsigned level) {
    stream.clear();
    if (level > 9) level = 9;
    libdeflate_compressor*& c = compressors[level];
    if (c == nullptr) c = libdeflate_alloc_compressor(static_cast<int>(level));
    if (c == nullptr) return stream;
    // Sized for the worst case first, then cut to the bytes actually made.
    stream.resize(libdeflate_zlib_compress_bound(c, nbytes));
    stream.resize(libdeflate_zlib_compress(c, data, nbytes, stream.data(), stream.size()));
    return stream;
}
