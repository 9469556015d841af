#pragma once
// Small generic helpers of the command layer: splitting a list argument into
// words, and ranking values from the largest down.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <sstream>
#include <vector>

// The words of `text`, with commas and white space as separators; never holds
// an empty word.
template <typename StringT>
std::vector<StringT> splitString2(StringT text)
{
    std::replace(text.begin(), text.end(), ',', ' ');
    std::basic_istringstream<typename StringT::value_type> in(text);
    std::vector<StringT> words;
    for (StringT word; in >> word;)
        words.push_back(word);
    return words;
}

// The positions of v ordered by descending value; equal values keep their
// ascending positions. NaN values rank after every number.
template <typename T>
std::vector<std::size_t> sort_indexes(std::vector<T> const& v)
{
    std::vector<std::size_t> idx(v.size());
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&v](std::size_t a, std::size_t b) {
        if (std::isnan(v[b]))
            return !std::isnan(v[a]);
        return v[a] > v[b];
    });
    return idx;
}
