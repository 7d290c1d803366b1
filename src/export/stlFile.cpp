/*
 * Writes a solid's triangles as one binary STL, each facet record holding its own copy of the
 * corners looked up through the part's indices.
 */
#include "export/stlFile.h"

#include <cstdint>

#include "export/facetNormal.h"
#include "export/fileBytes.h"

namespace {

constexpr std::size_t headerSize = 80;

}  // namespace

std::vector<unsigned char> encodeStl(const PrintSolid& solid, const std::string& title)
{
    std::vector<unsigned char> out;
    const std::size_t facets = solid.triangleCount();
    // For 12 facets this reserves 80 + 4 + 600 = 684 bytes.
    out.reserve(headerSize + 4 + 50 * facets);
    // Not "solid ...": readers take a header that starts so for a text STL.
    std::string header = "Zorvel Peel: " + title;
    // Pads a short header and cuts a long one, so the count starts at byte 80.
    header.resize(headerSize, ' ');
    out.insert(out.end(), header.begin(), header.end());
    appendLittleEndian32(out, std::uint32_t(facets));
    for (const SolidPart& part : solid.parts)
        for (const Triangle& t : part.triangles) {
            const Vec3 &a = part.positions[t[0]], &b = part.positions[t[1]], &c = part.positions[t[2]];
            const Vec3 n = facetNormal(a, b, c);
            for (const Vec3& v : {n, a, b, c})
                for (const float value : {v.x, v.y, v.z})
                    appendFloat(out, value);
            out.push_back(0);
            out.push_back(0);
        }
    return out;
}
