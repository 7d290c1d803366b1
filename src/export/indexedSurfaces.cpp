#include "export/indexedSurfaces.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr std::uint32_t unused = std::numeric_limits<std::uint32_t>::max();

using VertexKey = std::array<float, 6>;

// Position and normal; adding +0 turns a negative zero into a positive one,
// so that the two zeros of a pole count as one place.
VertexKey keyOf(const Vec3& p, const Vec3& n)
{
    return {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, n.x + 0.0f, n.y + 0.0f, n.z + 0.0f};
}

// One vertex list from corners (vertex numbers of the gathered mesh, in the
// order the parts use them); corners become numbers in the list.
VertexList indexCorners(const PeelExport& mesh, std::vector<std::uint32_t>& corners)
{
    // The gathered vertices in use, in the order of first use.
    std::vector<std::uint32_t> firstUse(mesh.positions.size(), unused);
    std::vector<std::uint32_t> used;
    for (const std::uint32_t v : corners)
        if (firstUse[v] == unused) {
            firstUse[v] = std::uint32_t(used.size());
            used.push_back(v);
        }

    // Sorted by key, equal vertices stand together, the first used first;
    // each takes the place of the first of its run.
    std::vector<VertexKey> keys;
    keys.reserve(used.size());
    for (const std::uint32_t v : used)
        keys.push_back(keyOf(mesh.positions[v], mesh.normals[v]));
    std::vector<std::uint32_t> order(used.size());
    for (std::uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
    });
    std::vector<std::uint32_t> representative(used.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        representative[order[k]] = k > 0 && keys[order[k]] == keys[order[k - 1]]
                                       ? representative[order[k - 1]]
                                       : order[k];

    // Numbered in the order of first use, representatives only.
    VertexList list;
    std::vector<std::uint32_t> number(used.size(), unused);
    for (std::uint32_t k = 0; k < used.size(); ++k)
        if (representative[k] == k) {
            number[k] = std::uint32_t(list.positions.size());
            list.positions.push_back(mesh.positions[used[k]]);
            list.normals.push_back(mesh.normals[used[k]]);
        }
    for (std::uint32_t& v : corners)
        v = number[representative[firstUse[v]]];
    return list;
}

}  // namespace

std::size_t IndexedPeel::faceVertexCount() const
{
    std::vector<bool> counted(lists.size(), false);
    std::size_t count = 0;
    for (const IndexedPart& part : parts)
        if (part.group != nullptr && !counted[part.list]) {
            counted[part.list] = true;
            count += lists[part.list].positions.size();
        }
    return count;
}

IndexedPeel indexPeelMesh(const PeelExport& mesh, VertexLists lists)
{
    // The parts with their corners as gathered, each in its list.
    IndexedPeel peel;
    for (const FaceGroup& group : mesh.groups) {
        IndexedPart part{&group, 0, {}};
        part.indices.reserve(3 * group.triangles.size());
        for (const Triangle& t : group.triangles)
            part.indices.insert(part.indices.end(), t.begin(), t.end());
        peel.parts.push_back(std::move(part));
    }
    IndexedPart lines{nullptr, 0, {}};
    for (const Segment& s : mesh.segmentLines)
        lines.indices.insert(lines.indices.end(), s.begin(), s.end());
    peel.parts.push_back(std::move(lines));

    if (lists == VertexLists::perSurface) {
        for (IndexedPart& part : peel.parts) {
            part.list = peel.lists.size();
            peel.lists.push_back(indexCorners(mesh, part.indices));
        }
        return peel;
    }

    // One list: the corners of all parts in a row, then handed back.
    std::vector<std::uint32_t> corners;
    for (const IndexedPart& part : peel.parts)
        corners.insert(corners.end(), part.indices.begin(), part.indices.end());
    peel.lists.push_back(indexCorners(mesh, corners));
    std::size_t next = 0;
    for (IndexedPart& part : peel.parts)
        for (std::uint32_t& v : part.indices)
            v = corners[next++];
    return peel;
}
