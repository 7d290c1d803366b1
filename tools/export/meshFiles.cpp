/*
 * Serializes a gathered mesh to an already open stdio stream as OBJ text, MTL text or binary PLY.
 * Each writer sends its output through a local OutBuffer, which remembers a failed write until
 * finish() reports it, so the writers check nothing on the way and must end with finish(). The OBJ
 * and MTL writers walk the same groups, while the PLY writer first passes over the indexed lists
 * and parts to settle offsets and counts, which its header states ahead of the data. The scene
 * line in all three comes from the current scene counts, not from the mesh.
 */
#include "meshFiles.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/sceneState.h"
#include "export/surfaceMaterials.h"

namespace {

// Collects text or bytes and hands them to the file in large pieces.
class OutBuffer {
public:
    explicit OutBuffer(std::FILE* file) : file_(file) { bytes_.reserve(capacity); }

    void text(const char* s) { append(s, std::strlen(s)); }
    void text(const std::string& s) { append(s.data(), s.size()); }

    // The shortest decimal text that reads back as the same float.
    void number(float value)
    {
        // Shortest forms such as -1.1754944e-38 fit easily, as do the 20 digits of the largest
        // 64-bit integer below, so the result's error code is not examined. to_chars ignores the
        // locale, which keeps the decimal separator a point.
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        append(digits, std::size_t(result.ptr - digits));
    }
    void number(std::uint64_t value)
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        append(digits, std::size_t(result.ptr - digits));
    }

    // Little-endian, whatever the machine's own byte order.
    void littleEndian(std::uint32_t value)
    {
        const char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff),
                               char((value >> 16) & 0xff), char((value >> 24) & 0xff)};
        append(bytes, 4);
    }
    void littleEndian(float value)
    {
        // Copies the float's bit pattern; a cast would convert the value to an integer instead.
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        littleEndian(bits);
    }
    void byte(std::uint8_t value) { append(reinterpret_cast<const char*>(&value), 1); }

    // Writes what is left; false if any write failed.
    bool finish()
    {
        flush();
        // fwrite may only have filled stdio's own buffer, so a full disk can first show up in this
        // fflush. The stream stays open for the caller to close.
        return ok_ && std::fflush(file_) == 0;
    }

private:
    static constexpr std::size_t capacity = 1 << 16;

    void append(const char* data, std::size_t size)
    {
        // Flushing before the piece is added keeps the buffer within 65536 bytes: with 65530 held,
        // a 10-byte piece first sends those out. A piece longer than the capacity is still taken
        // whole, the vector growing for it.
        if (bytes_.size() + size > capacity)
            flush();
        bytes_.insert(bytes_.end(), data, data + size);
    }
    void flush()
    {
        // After one failure nothing more is written, but the bytes are still dropped below, so the
        // buffer cannot grow through the rest of a long mesh.
        if (ok_ && !bytes_.empty() &&
            std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size())
            ok_ = false;
        bytes_.clear();
    }

    std::FILE* file_;
    std::vector<char> bytes_;
    bool ok_ = true;
};

void vec3Line(OutBuffer& out, const char* tag, const Vec3& v)
{
    out.text(tag);
    out.number(v.x);
    out.text(" ");
    out.number(v.y);
    out.text(" ");
    out.number(v.z);
    out.text("\n");
}

void rgbLine(OutBuffer& out, const char* tag, const Rgba& colour)
{
    // The fourth component of the colour is left out, as Ka, Kd and Ks take three.
    vec3Line(out, tag, {colour[0], colour[1], colour[2]});
}

// A colour channel from 0 to 1 as a byte, rounded to the nearest step.
std::uint8_t colourByte(float channel)
{
    const float clamped = channel < 0.0f ? 0.0f : channel > 1.0f ? 1.0f : channel;
    // Adding 0.5 before the cut to an integer does the rounding: 0.5 gives 127.5 + 0.5 = 128, and
    // 1 gives 255.5, cut to 255.
    return std::uint8_t(clamped * 255.0f + 0.5f);
}

}  // namespace

std::string describeScene()
{
    // Must stay free of line breaks, because the writers put it inside one-line header comments.
    return std::to_string(bandCount) + " bands, " + std::to_string(sliceCount) + " slices, " +
           std::to_string(peeledTurns) + (peeledTurns == 1 ? " turn" : " turns") + " peeled";
}

bool writeObj(std::FILE* file, const PeelExport& mesh, const std::string& materials)
{
    OutBuffer out(file);
    out.text("# Zorvel Peel mesh: " + describeScene() + "\n");
    out.text("# " + std::to_string(mesh.positions.size()) + " vertices with normals, " +
             std::to_string(mesh.triangleCount()) + " triangles\n");
    if (!materials.empty())
        out.text("mtllib " + materials + "\n");
    for (const Vec3& p : mesh.positions)
        vec3Line(out, "v ", p);
    for (const Vec3& n : mesh.normals)
        vec3Line(out, "vn ", n);
    for (const FaceGroup& group : mesh.groups) {
        out.text("g ");
        out.text(group.name);
        // This name has to equal the one writeMtl puts after newmtl, which it takes from
        // surfaceMaterial(group), or a reader finds no material for the group.
        out.text("\nusemtl ");
        out.text(group.name);
        out.text("\n");
        for (const Triangle& t : group.triangles) {
            out.text("f");
            for (const std::uint32_t index : t) {
                // OBJ counts from 1.
                out.text(" ");
                // Widening first picks the integer overload of number and keeps the addition from
                // wrapping at 32 bits. Index 0 becomes "1//1", the empty middle field being the
                // texture coordinate.
                out.number(std::uint64_t(index) + 1);
                out.text("//");
                out.number(std::uint64_t(index) + 1);
            }
            out.text("\n");
        }
    }
    return out.finish();
}

bool writeMtl(std::FILE* file, const PeelExport& mesh)
{
    OutBuffer out(file);
    out.text("# Zorvel Peel materials: " + describeScene() + "\n");
    for (const FaceGroup& group : mesh.groups) {
        const SurfaceMaterial surface = surfaceMaterial(group);
        const Material& m = surface.material;
        out.text(std::string("\nnewmtl ") + surface.name + "\n");
        rgbLine(out, "Ka ", m.ambientAndDiffuse);
        rgbLine(out, "Kd ", m.ambientAndDiffuse);
        rgbLine(out, "Ks ", m.specular);
        out.text("Ns ");
        out.number(m.shininess);
        out.text("\nillum 2\n");
    }
    return out.finish();
}

bool writePly(std::FILE* file, const IndexedPeel& peel)
{
    OutBuffer out(file);
    out.text("ply\nformat binary_little_endian 1.0\n");
    out.text("comment Zorvel Peel mesh: " + describeScene() + "\n");
    // The faces of one surface after another, and the vertex lists they use
    // (not the lines'), each starting where the one before ends. A vertex
    // takes the diffuse colour of its list's surface.
    std::vector<bool> listOfFaces(peel.lists.size(), false);
    std::vector<Rgba> colourOfList(peel.lists.size());
    for (const IndexedPart& part : peel.parts)
        if (part.group != nullptr) {
            // Parts without a group are the segment lines; a list that only they use stays
            // unmarked, so its vertices are neither counted nor written.
            listOfFaces[part.list] = true;
            colourOfList[part.list] = surfaceMaterial(*part.group).material.ambientAndDiffuse;
        }
    // Turns indices local to a list into indices for the whole file. With lists of 100, 40 and 60
    // vertices, the second used by lines only, the bases are 0, 0 and 100 and the total is 160.
    std::vector<std::uint32_t> listBase(peel.lists.size(), 0);
    std::size_t vertices = 0;
    for (std::size_t l = 0; l < peel.lists.size(); ++l)
        if (listOfFaces[l]) {
            listBase[l] = std::uint32_t(vertices);  // below 2^31, checked when gathered
            vertices += peel.lists[l].positions.size();
        }
    // The running count gives each part's first face for its comment and ends as the total for
    // "element face". It relies on three indices per face, and on the face loop at the end
    // visiting the parts in this same order.
    std::size_t faces = 0;
    for (const IndexedPart& part : peel.parts)
        if (part.group != nullptr) {
            const VertexList& list = peel.lists[part.list];
            out.text("comment faces " + std::to_string(faces) + " to " +
                     std::to_string(faces + part.indices.size() / 3) + ", vertices " +
                     std::to_string(listBase[part.list]) + " to " +
                     std::to_string(listBase[part.list] + list.positions.size()) +
                     " (ends excluded): " + part.group->name + "\n");
            faces += part.indices.size() / 3;
        }
    out.text("element vertex " + std::to_string(vertices) + "\n");
    for (const char* name : {"x", "y", "z", "nx", "ny", "nz"})
        out.text(std::string("property float ") + name + "\n");
    for (const char* name : {"red", "green", "blue"})
        out.text(std::string("property uchar ") + name + "\n");
    out.text("element face " + std::to_string(faces) + "\n");
    out.text("property list uchar int vertex_indices\nend_header\n");
    // Has to skip the same lists, in the same order, as the pass that set listBase; otherwise the
    // faces would point at other vertices. Six floats and three bytes follow each other without
    // padding, 27 bytes a vertex, as the header declares.
    for (std::size_t l = 0; l < peel.lists.size(); ++l) {
        if (!listOfFaces[l])
            continue;
        const VertexList& list = peel.lists[l];
        for (std::size_t i = 0; i < list.positions.size(); ++i) {
            const Vec3& p = list.positions[i];
            const Vec3& n = list.normals[i];
            for (const float value : {p.x, p.y, p.z, n.x, n.y, n.z})
                out.littleEndian(value);
            for (std::size_t c = 0; c < 3; ++c)
                out.byte(colourByte(colourOfList[l][c]));
        }
    }
    for (const IndexedPart& part : peel.parts)
        if (part.group != nullptr)
            for (std::size_t k = 0; k < part.indices.size(); k += 3) {
                // The uchar length that opens each face's list, making a face 13 bytes with its
                // three 4-byte indices.
                out.byte(3);
                for (std::size_t c = 0; c < 3; ++c)
                    out.littleEndian(listBase[part.list] + part.indices[k + c]);
            }
    return out.finish();
}

std::string materialPathFor(const std::string& objPath)
{
    const std::size_t slash = objPath.rfind('/');
    // Only the file name is edited, so dots and spaces in folder names survive: "out.v2/peel
    // model.obj" gives "out.v2/peel_model.mtl". Just the last extension goes, so "a.b.obj" gives
    // "a.b.mtl".
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = objPath.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    for (char& c : name)
        if (c == ' ' || std::iscntrl(static_cast<unsigned char>(c)))
            c = '_';
    return objPath.substr(0, nameStart) + name + ".mtl";
}
