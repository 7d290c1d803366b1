/*
 * Turns the finished solid into the bytes of a binary STL in one pass, in memory. The size and
 * facet count come first, then each triangle's corners are looked up through its part's indices
 * and written out with a normal computed from them.
 */
#include "export/stlFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t headerSize = 80;

void putFloat(std::vector<unsigned char>& out, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting puts the low byte first on any host: 1.0f, bits 3f800000, goes out as 00 00 80 3f.
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<unsigned char>((bits >> (8 * k)) & 0xff));
}

// The unit normal of a facet, from its corners as the file holds them.
Vec3 facetNormal(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // Zero length would give NaN; buildPrintSolid refuses facets whose cross product, computed
    // this same way, is zero.
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {float(nx / length), float(ny / length), float(nz / length)};
}

}  // namespace

std::vector<unsigned char> encodeStl(const PrintSolid& solid, const std::string& title)
{
    std::vector<unsigned char> out;
    const std::size_t facets = solid.triangleCount();
    out.reserve(headerSize + 4 + 50 * facets);
    // Not "solid ...": readers take a header that starts so for a text STL.
    std::string header = "Zorvel Peel: " + title;
    // Also cuts a longer title, so the count stays at byte 80.
    header.resize(headerSize, ' ');
    out.insert(out.end(), header.begin(), header.end());
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<unsigned char>((std::uint32_t(facets) >> (8 * k)) & 0xff));
    for (const SolidPart& part : solid.parts)
        for (const Triangle& t : part.triangles) {
            const Vec3 &a = part.positions[t[0]], &b = part.positions[t[1]], &c = part.positions[t[2]];
            const Vec3 n = facetNormal(a, b, c);
            for (const Vec3& v : {n, a, b, c}) {
                putFloat(out, v.x);
                putFloat(out, v.y);
                putFloat(out, v.z);
            }
            // Closes the record: 12 floats make 48 bytes, these two make 50.
            out.push_back(0);
            out.push_back(0);
        }
    return out;
}
