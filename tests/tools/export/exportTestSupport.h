// Helpers of the export tool's tests: running the tool in a scratch folder
// and reading back the OBJ and PLY files it writes, with small readers of
// their own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace exportTest {

namespace fs = std::filesystem;

using V3 = std::array<float, 3>;
using Rgb = std::array<int, 3>;

// Corners hold the values themselves, not indices into a file, so faces from an OBJ and a PLY can
// be compared directly even though the two files number their vertices differently.
struct Corner {
    V3 position;
    V3 normal;
    // Left at zero by readObjText, which fills each corner's colour with {}.
    Rgb colour;  // PLY only
};
using Face = std::array<Corner, 3>;

struct Group {
    std::string name;
    std::string material;  // OBJ: its "usemtl"
    std::vector<Face> faces;
};

// What both readers return. The counts are stored apart from the faces because they cover every
// vertex in the file, including those no face uses.
struct MeshFile {
    std::size_t vertexCount = 0;
    std::size_t normalCount = 0;
    std::vector<V3> normals;
    std::vector<Group> groups;  // PLY: one unnamed group
    std::string materialLibrary;  // OBJ: its "mtllib", if any

    // Joins the groups in file order, so face f of an OBJ with four groups can be matched with
    // face f of a PLY, which has a single group.
    std::vector<Face> allFaces() const
    {
        std::vector<Face> faces;
        for (const Group& g : groups)
            faces.insert(faces.end(), g.faces.begin(), g.faces.end());
        return faces;
    }
};

// A scratch directory per test, removed at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "zorvel-export-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer: hence the named
        // string and its non-const data(). The path is copied out before the string goes out of
        // scope.
        path_ = mkdtemp(pattern.data());
    }
    // Removes the whole tree, including subfolders a test has made.
    ~ScratchDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// runExport fills this by position, so the order of the members matters: standard error comes
// before standard output.
struct ToolRun {
    // The tool's exit code, or -1 when the shell did not exit normally.
    int status;
    std::string stderrText;
    std::string stdoutText;
};

// Binary mode keeps every byte as written, which the format and material tests rely on. A file
// that cannot be opened reads as an empty string.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool in dir with arguments already quoted for the shell. Its
// output is caught outside dir, so that dir holds only what the tool wrote.
inline ToolRun runExport(const fs::path& dir, const std::string& arguments)
{
    // Siblings of dir rather than entries in it: for a dir /tmp/x they are /tmp/x.stdout and
    // /tmp/x.stderr. ScratchDir's destructor does not reach them, so they are removed below.
    const fs::path out = dir.string() + ".stdout", err = dir.string() + ".stderr";
    const std::string command = "cd '" + dir.string() + "' && '" ZORVEL_EXPORT_TOOL "' " +
                                arguments + " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // Both files must be read here, before the removals that follow.
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(err), readFile(out)};
    fs::remove(out);
    fs::remove(err);
    return run;
}

// The names of the files in dir, sorted.
inline std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    // Recursive, with paths relative to dir, so a file in a subfolder is listed as "sub/mesh.mtl".
    // Folders themselves are not listed, so an empty "sub" leaves the result empty.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), dir).string());
    // Directory iteration has no specified order; sorting lets tests compare the list with a
    // sorted expectation.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads line by line and ignores tags it does not know. The checks are EXPECT, not ASSERT, because
// ASSERT needs a function returning void; where going on would index out of range, the code
// returns or repairs the state itself.
inline MeshFile readObjText(const std::string& text)
{
    MeshFile mesh;
    std::vector<V3> positions;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "v" || tag == "vn") {
            V3 v{};
            fields >> v[0] >> v[1] >> v[2];
            EXPECT_FALSE(fields.fail()) << line;
            (tag == "v" ? positions : mesh.normals).push_back(v);
        } else if (tag == "mtllib") {
            EXPECT_EQ(mesh.materialLibrary, "") << "a second mtllib";
            // Takes the rest of the line after the seven characters of "mtllib ", not one word, so
            // white space in the name would show up in the comparison.
            mesh.materialLibrary = line.substr(7);
        } else if (tag == "g") {
            mesh.groups.push_back({line.substr(2), "", {}});
        } else if (tag == "usemtl") {
            EXPECT_FALSE(mesh.groups.empty()) << "usemtl before any group";
            if (!mesh.groups.empty())
                mesh.groups.back().material = line.substr(7);
        } else if (tag == "f") {
            EXPECT_FALSE(mesh.groups.empty()) << "face before any group";
            if (mesh.groups.empty())
                mesh.groups.push_back({"", "", {}});
            Face face{};
            std::string corner;
            int count = 0;
            while (fields >> corner) {
                const std::size_t slashes = corner.find("//");
                EXPECT_NE(slashes, std::string::npos) << line;
                // A fourth corner raises count to 4 and stops before face[3] is written, so the
                // check after the loop reports the line as not a triangle.
                if (slashes == std::string::npos || count == 3) {
                    ++count;
                    break;
                }
                const long v = std::stol(corner.substr(0, slashes));
                const long n = std::stol(corner.substr(slashes + 2));
                // OBJ indices count from 1, and they are checked against what has been read so
                // far, so a face must come after the vertices and normals it uses.
                EXPECT_TRUE(v >= 1 && std::size_t(v) <= positions.size()) << line;
                EXPECT_TRUE(n >= 1 && std::size_t(n) <= mesh.normals.size()) << line;
                if (v < 1 || std::size_t(v) > positions.size() || n < 1 ||
                    std::size_t(n) > mesh.normals.size())
                    return mesh;
                face[std::size_t(count++)] = {positions[std::size_t(v - 1)],
                                              mesh.normals[std::size_t(n - 1)], {}};
            }
            EXPECT_EQ(count, 3) << "not a triangle: " << line;
            mesh.groups.back().faces.push_back(face);
        }
    }
    mesh.vertexCount = positions.size();
    mesh.normalCount = mesh.normals.size();
    return mesh;
}

inline MeshFile readObj(const fs::path& path) { return readObjText(readFile(path)); }

inline float littleEndianFloat(const unsigned char* bytes)
{
    // Built byte by byte, so the result does not depend on the host's byte order: 00 00 80 3F
    // gives 0x3F800000, which is 1.0f. Each byte is widened to unsigned first, since shifting a
    // promoted int by 24 could overflow.
    const std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                               std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The bytes FF FF FF FF come out as -1, which is why readPly checks for negative indices too.
inline std::int32_t littleEndianInt(const unsigned char* bytes)
{
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// Reads exactly the layout the tool promises; anything else fails the test.
inline MeshFile readPly(const fs::path& path)
{
    MeshFile mesh;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::vector<std::string> properties;
    std::size_t faceCount = 0;
    std::getline(in, line);
    EXPECT_EQ(line, "ply");
    std::getline(in, line);
    EXPECT_EQ(line, "format binary_little_endian 1.0");
    while (std::getline(in, line) && line != "end_header") {
        std::istringstream fields(line);
        std::string word, what;
        fields >> word;
        if (word == "element") {
            std::size_t count = 0;
            fields >> what >> count;
            (what == "vertex" ? mesh.vertexCount : faceCount) = count;
        } else if (word == "property") {
            properties.push_back(line);
        }
    }
    const std::vector<std::string> expected = {
        "property float x",    "property float y",      "property float z",
        "property float nx",   "property float ny",     "property float nz",
        "property uchar red",  "property uchar green",  "property uchar blue",
        "property list uchar int vertex_indices"};
    // Whole lines are compared, in order, because the fixed offsets used below hold only for
    // exactly this layout.
    EXPECT_EQ(properties, expected);
    if (properties != expected)
        return mesh;

    // Six floats and three colour bytes, 27 in all: position at offset 0, normal at 12, colour at
    // 24.
    constexpr std::size_t vertexSize = 6 * 4 + 3;
    std::vector<Corner> vertices(mesh.vertexCount);
    std::vector<unsigned char> bytes(vertexSize);
    for (Corner& vertex : vertices) {
        in.read(reinterpret_cast<char*>(bytes.data()), vertexSize);
        for (std::size_t k = 0; k < 3; ++k) {
            vertex.position[k] = littleEndianFloat(&bytes[4 * k]);
            vertex.normal[k] = littleEndianFloat(&bytes[12 + 4 * k]);
            vertex.colour[k] = bytes[24 + k];
        }
        mesh.normals.push_back(vertex.normal);
    }
    mesh.normalCount = mesh.vertexCount;
    mesh.groups.push_back({"", "", {}});
    for (std::size_t f = 0; f < faceCount && in; ++f) {
        // A face record is one count byte and three 4-byte indices, 13 bytes, so the 27-byte
        // vertex buffer is large enough to reuse.
        in.read(reinterpret_cast<char*>(bytes.data()), 13);
        EXPECT_EQ(bytes[0], 3) << "face " << f << " is not a triangle";
        Face face{};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int32_t index = littleEndianInt(&bytes[1 + 4 * k]);
            EXPECT_TRUE(index >= 0 && std::size_t(index) < vertices.size()) << "face " << f;
            if (index < 0 || std::size_t(index) >= vertices.size())
                return mesh;
            face[k] = vertices[std::size_t(index)];
        }
        mesh.groups.back().faces.push_back(face);
    }
    EXPECT_TRUE(in) << "file ends before its faces do";
    // The end-of-file flag is set only by trying to read past the end, so peek has to come before
    // the eof check.
    in.peek();
    EXPECT_TRUE(in.eof()) << "bytes after the last face";
    return mesh;
}

// A corner's place and normal, a negative zero read as zero: the vertex a
// file that stores each distinct vertex once would store.
using VertexKey = std::array<float, 6>;

// Adding 0.0f turns -0.0f into +0.0f and leaves other values as they are. Colour is not part of
// the key.
inline VertexKey vertexKey(const Corner& c)
{
    return {c.position[0] + 0.0f, c.position[1] + 0.0f, c.position[2] + 0.0f,
            c.normal[0] + 0.0f,   c.normal[1] + 0.0f,   c.normal[2] + 0.0f};
}

// Counts within the faces given. The PLY test calls it once per group and adds the results, so a
// corner shared by two surfaces counts once for each.
inline std::size_t distinctCorners(const std::vector<Face>& faces)
{
    std::set<VertexKey> seen;
    for (const Face& f : faces)
        for (const Corner& c : f)
            seen.insert(vertexKey(c));
    return seen.size();
}

}  // namespace exportTest
