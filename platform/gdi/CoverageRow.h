// Inside the drawing layer: the text colour laid over a row of pixels by a glyph's coverage.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessaro::gdi {

// The kernels read whole groups of eight coverage bytes: cov must stay readable this far
// past its n bytes (what is there is never drawn).
constexpr std::size_t kCoverageSlack = 8;

// Each of rows rows: d[i] stays where cov[i] is 0, becomes colour where it is 255, and
// mixColour of the two between; colour carries alphaBits, and so does every pixel written.
// Rows of d are dStride pixels apart, rows of cov covStride bytes. Picks the widest kernel
// the processor has; every kernel gives the same pixels.
void coverRows(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
               int rows, std::uint32_t colour, std::uint32_t alphaBits);

// The kernels by name, so that tests can hold each against the plain loop.
void coverRowsScalar(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride,
                     int n, int rows, std::uint32_t colour, std::uint32_t alphaBits);
void coverRowsSse2(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
                   int rows, std::uint32_t colour, std::uint32_t alphaBits);
// False where the processor lacks AVX2 (the call then does nothing).
bool coverRowsAvx2(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint8_t* cov, std::ptrdiff_t covStride, int n,
                   int rows, std::uint32_t colour, std::uint32_t alphaBits);

}  // namespace tessaro::gdi
