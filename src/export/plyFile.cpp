/*
 * Encodes the indexed peel as a text header followed by packed binary records. PLY readers take
 * the counts and the field layout from the header, so vertices and faces are counted before the
 * first record is written. Each list with faces gets a base, the number of vertices ahead of it,
 * which turns indices local to a list into indices of the file. The passes over lists and parts
 * must keep one order and skip the same entries, or bases and ranges would point at other records.
 */
#include "export/plyFile.h"

#include <cstdint>
#include <string>

#include "export/fileBytes.h"
#include "export/meshSummary.h"
#include "export/surfaceMaterials.h"

namespace {

// A colour channel from 0 to 1 as a byte, rounded to the nearest step.
std::uint8_t colourByte(float channel)
{
    const float clamped = channel < 0.0f ? 0.0f : channel > 1.0f ? 1.0f : channel;
    // Conversion to an integer truncates, so the added half rounds: 0.5 gives 127.5 + 0.5 = 128,
    // and 1 gives 255.5, cut to 255.
    return std::uint8_t(clamped * 255.0f + 0.5f);
}

}  // namespace

std::vector<unsigned char> encodePly(const IndexedPeel& peel)
{
    std::vector<unsigned char> out;
    appendText(out, "ply\nformat binary_little_endian 1.0\n");
    appendText(out, "comment Zorvel Peel mesh: " + meshSummary() + "\n");
    // The faces of one surface after another, and the vertex lists they use
    // (not the lines'), each starting where the one before ends. A vertex
    // takes the diffuse colour of its list's surface.
    std::vector<bool> listOfFaces(peel.lists.size(), false);
    std::vector<Rgba> colourOfList(peel.lists.size());
    for (const IndexedPart& part : peel.parts)
        if (part.group != nullptr) {
            // Parts sharing one list mark it again, yet its vertices are counted once below.
            listOfFaces[part.list] = true;
            colourOfList[part.list] = surfaceMaterial(*part.group).material.ambientAndDiffuse;
        }
    std::vector<std::uint32_t> listBase(peel.lists.size(), 0);
    std::size_t vertices = 0;
    for (std::size_t l = 0; l < peel.lists.size(); ++l)
        if (listOfFaces[l]) {
            listBase[l] = std::uint32_t(vertices);  // below 2^31, checked when gathered
            vertices += peel.lists[l].positions.size();
        }
    std::size_t faces = 0;
    for (const IndexedPart& part : peel.parts)
        if (part.group != nullptr) {
            const VertexList& list = peel.lists[part.list];
            appendText(out, "comment faces " + std::to_string(faces) + " to " +
                                std::to_string(faces + part.indices.size() / 3) + ", vertices " +
                                std::to_string(listBase[part.list]) + " to " +
                                std::to_string(listBase[part.list] + list.positions.size()) +
                                " (ends excluded): " + part.group->name + "\n");
            faces += part.indices.size() / 3;
        }
    appendText(out, "element vertex " + std::to_string(vertices) + "\n");
    for (const char* name : {"x", "y", "z", "nx", "ny", "nz"})
        appendText(out, std::string("property float ") + name + "\n");
    for (const char* name : {"red", "green", "blue"})
        appendText(out, std::string("property uchar ") + name + "\n");
    appendText(out, "element face " + std::to_string(faces) + "\n");
    appendText(out, "property list uchar int vertex_indices\nend_header\n");
    // A vertex takes six floats and three colour bytes, 6*4 + 3 = 27; a face takes a count byte
    // and three 32-bit indices, 1 + 3*4 = 13.
    out.reserve(out.size() + vertices * 27 + faces * 13);
    for (std::size_t l = 0; l < peel.lists.size(); ++l) {
        if (!listOfFaces[l])
            continue;
        const VertexList& list = peel.lists[l];
        for (std::size_t i = 0; i < list.positions.size(); ++i) {
            const Vec3& p = list.positions[i];
            const Vec3& n = list.normals[i];
            // The order must match the properties declared in the header, since a record carries
            // neither names nor padding.
            for (const float value : {p.x, p.y, p.z, n.x, n.y, n.z})
                appendFloat(out, value);
            for (std::size_t c = 0; c < 3; ++c)
                out.push_back(colourByte(colourOfList[l][c]));
        }
    }
    for (const IndexedPart& part : peel.parts)
        if (part.group != nullptr)
            for (std::size_t k = 0; k < part.indices.size(); k += 3) {
                out.push_back(3);
                // With 100 vertices in the lists before this one, local index 5 is written as 105.
                for (std::size_t c = 0; c < 3; ++c)
                    appendLittleEndian32(out, listBase[part.list] + part.indices[k + c]);
            }
    return out;
}
