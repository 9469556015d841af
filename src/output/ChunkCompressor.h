#ifndef VESK_OUTPUT_CHUNKCOMPRESSOR_H
#define VESK_OUTPUT_CHUNKCOMPRESSOR_H

#include <array>
#include <cstddef>
#include <vector>

struct libdeflate_compressor;

// Makes the zlib stream of a chunk for the deflate filter of an HDF5 dataset,
// with libdeflate: the stream that the library's own filter would store (any
// reader expands it the same), made in about half the time of the zlib
// library's compressor at the same level. The writer hands such chunks to
// the file whole, past the library's chunk cache and filter pipeline.
class ChunkCompressor {
public:
    ChunkCompressor() = default;
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor&) = delete;
    ChunkCompressor& operator=(const ChunkCompressor&) = delete;

    // The stream of the nbytes at data at deflate level 0 to 9 (higher
    // levels are 9), kept until the next call; empty when no compressor
    // could be had.
    const std::vector<unsigned char>& compress(const void* data, std::size_t nbytes, unsigned level);

private:
    std::array<libdeflate_compressor*, 10> compressors{};
    std::vector<unsigned char> stream;
};

#endif
