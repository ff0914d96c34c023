#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The string list's index of its lines, kept apart from the list: the buffer holds every
// line followed by CR LF, and the list keeps only where every kMarkStride-th line begins.
// Two implementations do the same: one that reads sixteen bytes at a time with SSE2, which
// every x86-64 processor has, and a portable one for every other machine. Both are built
// wherever SSE2 is, so that the tests hold the two equal. Every function takes a text
// followed by kScanPadding zero bytes.
namespace LineIndex {

// Every how many lines the list keeps where a line begins.
inline constexpr std::size_t kMarkStride = 8;

// Zero bytes kept readable after a text while it is scanned, so that the scan may read
// sixteen bytes at a time up to the text's very end.
inline constexpr std::size_t kScanPadding = 16;

namespace Portable {

// When the text is in the form the list keeps (every line ending in CR LF, no NUL):
// appends where every kMarkStride-th line begins to the marks (the first line's 0
// included), sets utf8 to whether the text is well-formed UTF-8, and returns the number
// of lines. Nothing, with the marks and utf8 as they were, when it is not.
std::optional<std::size_t> IndexCrLfLines(const char* text, std::size_t size,
                                          std::vector<std::size_t>& marks, bool& utf8);

// Appends where every kMarkStride-th line begins to the marks, from the line beginning at
// the position on, which is itself marked; every LF in the text ends a line.
void MarkLines(const char* text, std::size_t position, std::size_t size,
               std::vector<std::size_t>& marks);

// Where the line begins that follows the skip-th LF from the position on, and where its
// own LF is; the text's lines each end in an LF.
std::pair<std::size_t, std::size_t> FindLine(const char* text, std::size_t position,
                                             std::size_t size, std::size_t skip);

}  // namespace Portable

#if defined(__SSE2__)
// The same three, sixteen bytes at a time.
namespace Sse2 {
std::optional<std::size_t> IndexCrLfLines(const char* text, std::size_t size,
                                          std::vector<std::size_t>& marks, bool& utf8);
void MarkLines(const char* text, std::size_t position, std::size_t size,
               std::vector<std::size_t>& marks);
std::pair<std::size_t, std::size_t> FindLine(const char* text, std::size_t position,
                                             std::size_t size, std::size_t skip);
}  // namespace Sse2

// What the list uses: the fastest this machine has.
using Sse2::FindLine;
using Sse2::IndexCrLfLines;
using Sse2::MarkLines;
#else
using Portable::FindLine;
using Portable::IndexCrLfLines;
using Portable::MarkLines;
#endif

}  // namespace LineIndex
