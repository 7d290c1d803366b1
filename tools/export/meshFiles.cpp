#include "meshFiles.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/sceneState.h"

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
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        littleEndian(bits);
    }
    void byte(std::uint8_t value) { append(reinterpret_cast<const char*>(&value), 1); }

    // Writes what is left; false if any write failed.
    bool finish()
    {
        flush();
        return ok_ && std::fflush(file_) == 0;
    }

private:
    static constexpr std::size_t capacity = 1 << 16;

    void append(const char* data, std::size_t size)
    {
        if (bytes_.size() + size > capacity)
            flush();
        bytes_.insert(bytes_.end(), data, data + size);
    }
    void flush()
    {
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

}  // namespace

std::string describeScene()
{
    return std::to_string(bandCount) + " bands, " + std::to_string(sliceCount) + " slices, " +
           std::to_string(peeledTurns) + (peeledTurns == 1 ? " turn" : " turns") + " peeled";
}

bool writeObj(std::FILE* file, const PeelExport& mesh)
{
    OutBuffer out(file);
    out.text("# Zorvel Peel mesh: " + describeScene() + "\n");
    out.text("# " + std::to_string(mesh.positions.size()) + " vertices with normals, " +
             std::to_string(mesh.triangleCount()) + " triangles\n");
    for (const Vec3& p : mesh.positions)
        vec3Line(out, "v ", p);
    for (const Vec3& n : mesh.normals)
        vec3Line(out, "vn ", n);
    for (const FaceGroup& group : mesh.groups) {
        out.text("g ");
        out.text(group.name);
        out.text("\n");
        for (const Triangle& t : group.triangles) {
            out.text("f");
            for (const std::uint32_t index : t) {
                // OBJ counts from 1.
                out.text(" ");
                out.number(std::uint64_t(index) + 1);
                out.text("//");
                out.number(std::uint64_t(index) + 1);
            }
            out.text("\n");
        }
    }
    return out.finish();
}

bool writePly(std::FILE* file, const PeelExport& mesh)
{
    OutBuffer out(file);
    out.text("ply\nformat binary_little_endian 1.0\n");
    out.text("comment Zorvel Peel mesh: " + describeScene() + "\n");
    std::size_t first = 0;
    for (const FaceGroup& group : mesh.groups) {
        out.text("comment faces " + std::to_string(first) + " to " +
                 std::to_string(first + group.triangles.size()) + " (end excluded): " +
                 group.name + "\n");
        first += group.triangles.size();
    }
    out.text("element vertex " + std::to_string(mesh.positions.size()) + "\n");
    for (const char* name : {"x", "y", "z", "nx", "ny", "nz"})
        out.text(std::string("property float ") + name + "\n");
    out.text("element face " + std::to_string(mesh.triangleCount()) + "\n");
    out.text("property list uchar int vertex_indices\nend_header\n");
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        const Vec3& n = mesh.normals[i];
        for (const float value : {p.x, p.y, p.z, n.x, n.y, n.z})
            out.littleEndian(value);
    }
    for (const FaceGroup& group : mesh.groups)
        for (const Triangle& t : group.triangles) {
            out.byte(3);
            for (const std::uint32_t index : t)
                out.littleEndian(index);  // below 2^31, checked when gathered
        }
    return out.finish();
}
