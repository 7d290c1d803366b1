// zorvel-peel-export run as a program: the files it writes, read back by a
// small reader of this test's own, against counts worked out from the strips
// that the viewer's frame draws.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "peelExport.h"

namespace {

namespace fs = std::filesystem;

using V3 = std::array<float, 3>;

struct Corner {
    V3 position;
    V3 normal;
};
using Face = std::array<Corner, 3>;

struct Group {
    std::string name;
    std::vector<Face> faces;
};

struct MeshFile {
    std::size_t vertexCount = 0;
    std::size_t normalCount = 0;
    std::vector<V3> normals;
    std::vector<Group> groups;  // PLY: one unnamed group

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
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct ToolRun {
    int status;
    std::string stderrText;
    std::string stdoutText;
};

std::string takeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    fs::remove(path);
    return text.str();
}

// Runs the tool in dir with arguments already quoted for the shell. Its
// output is caught outside dir, so that dir holds only what the tool wrote.
ToolRun runExport(const fs::path& dir, const std::string& arguments)
{
    const fs::path out = dir.string() + ".stdout", err = dir.string() + ".stderr";
    const std::string command = "cd '" + dir.string() + "' && '" ZORVEL_EXPORT_TOOL "' " +
                                arguments + " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, takeFile(err), takeFile(out)};
    return run;
}

// The names of the files in dir, sorted.
std::vector<std::string> filesIn(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

MeshFile readObj(const fs::path& path)
{
    MeshFile mesh;
    std::vector<V3> positions;
    std::ifstream in(path);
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
        } else if (tag == "g") {
            mesh.groups.push_back({line.substr(2), {}});
        } else if (tag == "f") {
            EXPECT_FALSE(mesh.groups.empty()) << "face before any group";
            if (mesh.groups.empty())
                mesh.groups.push_back({"", {}});
            Face face{};
            std::string corner;
            int count = 0;
            while (fields >> corner) {
                const std::size_t slashes = corner.find("//");
                EXPECT_NE(slashes, std::string::npos) << line;
                if (slashes == std::string::npos || count == 3) {
                    ++count;
                    break;
                }
                const long v = std::stol(corner.substr(0, slashes));
                const long n = std::stol(corner.substr(slashes + 2));
                EXPECT_TRUE(v >= 1 && std::size_t(v) <= positions.size()) << line;
                EXPECT_TRUE(n >= 1 && std::size_t(n) <= mesh.normals.size()) << line;
                if (v < 1 || std::size_t(v) > positions.size() || n < 1 ||
                    std::size_t(n) > mesh.normals.size())
                    return mesh;
                face[std::size_t(count++)] = {positions[std::size_t(v - 1)],
                                              mesh.normals[std::size_t(n - 1)]};
            }
            EXPECT_EQ(count, 3) << "not a triangle: " << line;
            mesh.groups.back().faces.push_back(face);
        }
    }
    mesh.vertexCount = positions.size();
    mesh.normalCount = mesh.normals.size();
    return mesh;
}

float littleEndianFloat(const unsigned char* bytes)
{
    const std::uint32_t bits = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                               std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int32_t littleEndianInt(const unsigned char* bytes)
{
    return std::int32_t(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                        std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

// Reads exactly the layout the tool promises; anything else fails the test.
MeshFile readPly(const fs::path& path)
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
        "property float x",  "property float y",  "property float z",
        "property float nx", "property float ny", "property float nz",
        "property list uchar int vertex_indices"};
    EXPECT_EQ(properties, expected);
    if (properties != expected)
        return mesh;

    std::vector<Corner> vertices(mesh.vertexCount);
    std::vector<unsigned char> bytes(24);
    for (Corner& vertex : vertices) {
        in.read(reinterpret_cast<char*>(bytes.data()), 24);
        for (int k = 0; k < 3; ++k) {
            vertex.position[std::size_t(k)] = littleEndianFloat(&bytes[std::size_t(4 * k)]);
            vertex.normal[std::size_t(k)] = littleEndianFloat(&bytes[std::size_t(12 + 4 * k)]);
        }
        mesh.normals.push_back(vertex.normal);
    }
    mesh.normalCount = mesh.vertexCount;
    mesh.groups.push_back({"", {}});
    for (std::size_t f = 0; f < faceCount && in; ++f) {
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
    in.peek();
    EXPECT_TRUE(in.eof()) << "bytes after the last face";
    return mesh;
}

// What the files must hold for e bands, d slices and k peeled turns.
//
// Vertices: one per entry of the grids, the four rind grids (2e+2 rows) as two
// surfaces with their normals, the two fruit grids (e+2 rows) as one; every
// grid has d+1 columns.
//
// Triangles: a strip of n column pairs gives n-1 quads, two triangles each.
// The rind faces are one strip each through e+1 row pairs (joins included),
// the cut edges two strips of e rows each, the fruit body e+1 strips of one
// row pair.
//
// Without area, by the shape of the grids:
// - top turn of a rind face, rows (0,1): with nothing peeled row 0 is the
//   pole, so of each column's two triangles the first has two corners on it,
//   and in column 0 the second too (curve 0 starts on the pole): d+1. With
//   turns peeled both rows start at the cone's apex (the first triangle) and
//   the first upper-edge point lies on the line from the apex to the first
//   cone vertex (the second): 2.
// - every join between turns, where the strip crosses back from the end of
//   one turn to the start of the next on the same meridian: 2 each, e joins.
// - bottom turn, rows (2e, 2e+1): row 2e+1 is the pole, so the second
//   triangle of each column has two corners on it, and in the last column the
//   first too (curve e-1 ends on the pole): d+1.
// - cut edges: only the joins, e-1 in each of the two strips.
// - fruit body: rows 0 and 1 both lie on the top pole (2d); of the next strip
//   the first triangle of each column has two corners there (d); of the last
//   strip the second has two on the bottom pole (d).
struct Expected {
    std::size_t vertices;
    std::size_t rindFace;  // outer_rind, and inner_rind alike
    std::size_t cutEdges;
    std::size_t fruitBody;
    std::size_t dropped;
};

Expected expectedFor(std::size_t e, std::size_t d, std::size_t k)
{
    const std::size_t columns = d + 1;
    const std::size_t rindStrip = 2 * ((e + 1) * columns - 1);
    const std::size_t cutStrip = 2 * (e * columns - 1);
    const std::size_t fruitStrips = (e + 1) * 2 * d;

    const std::size_t rindFlat = (k == 0 ? d + 1 : 2) + 2 * e + (d + 1);
    const std::size_t cutFlat = 2 * (e - 1);
    const std::size_t fruitFlat = 2 * d + d + d;

    Expected x{};
    x.vertices = 2 * (2 * e + 2) * columns + (e + 2) * columns;
    x.rindFace = rindStrip - rindFlat;
    x.cutEdges = 2 * (cutStrip - cutFlat);
    x.fruitBody = fruitStrips - fruitFlat;
    x.dropped = 2 * rindFlat + 2 * cutFlat + fruitFlat;
    return x;
}

struct State {
    const char* name;
    const char* keys;
    std::size_t bands, slices, peeled;
};

const State states[] = {
    {"StartUp", "", 36, 48, 0},
    {"FivePeeled", "u*5", 36, 48, 5},
    // One "W" makes the peel step 39/12 = 3.
    {"OtherCounts", "W N u*3", 39, 72, 9},
};

std::string stateName(const ::testing::TestParamInfo<State>& info) { return info.param.name; }

// Shown with the test's name: the keys, not the bytes of the struct.
void PrintTo(const State& state, std::ostream* out) { *out << "keys '" << state.keys << "'"; }

class ExportedState : public ::testing::TestWithParam<State> {
protected:
    void SetUp() override
    {
        const std::string keys = std::string("--keys '") + GetParam().keys + "'";
        objRun_ = runExport(dir_.path(), keys + " --output mesh.obj");
        plyRun_ = runExport(dir_.path(), keys + " --output mesh.ply");
        ASSERT_EQ(objRun_.status, 0) << objRun_.stderrText;
        ASSERT_EQ(plyRun_.status, 0) << plyRun_.stderrText;
        obj_ = readObj(dir_.path() / "mesh.obj");
        ply_ = readPly(dir_.path() / "mesh.ply");
    }

    ScratchDir dir_;
    ToolRun objRun_{}, plyRun_{};
    MeshFile obj_, ply_;
};

TEST_P(ExportedState, ObjCountsFollowTheStrips)
{
    const State& s = GetParam();
    const Expected x = expectedFor(s.bands, s.slices, s.peeled);
    EXPECT_EQ(obj_.vertexCount, x.vertices);
    EXPECT_EQ(obj_.normalCount, x.vertices);
    ASSERT_EQ(obj_.groups.size(), 4u);
    const std::pair<const char*, std::size_t> groups[] = {{"outer_rind", x.rindFace},
                                                          {"inner_rind", x.rindFace},
                                                          {"cut_edges", x.cutEdges},
                                                          {"fruit_body", x.fruitBody}};
    for (std::size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(obj_.groups[g].name, groups[g].first);
        EXPECT_EQ(obj_.groups[g].faces.size(), groups[g].second) << groups[g].first;
    }
}

TEST_P(ExportedState, ReportsTheFacesLeftOutOnStandardError)
{
    const State& s = GetParam();
    const Expected x = expectedFor(s.bands, s.slices, s.peeled);
    const std::size_t kept = 2 * x.rindFace + x.cutEdges + x.fruitBody;
    for (const ToolRun* run : {&objRun_, &plyRun_}) {
        EXPECT_EQ(run->stderrText.rfind("zorvel-peel-export: ", 0), 0u) << run->stderrText;
        EXPECT_NE(run->stderrText.find(std::to_string(x.vertices) + " vertices"),
                  std::string::npos) << run->stderrText;
        EXPECT_NE(run->stderrText.find(std::to_string(kept) + " triangles"), std::string::npos)
            << run->stderrText;
        EXPECT_NE(run->stderrText.find(std::to_string(x.dropped) + " triangles without area"),
                  std::string::npos) << run->stderrText;
    }
}

TEST_P(ExportedState, PlyHoldsTheSameMeshAsObj)
{
    const State& s = GetParam();
    EXPECT_EQ(ply_.vertexCount, expectedFor(s.bands, s.slices, s.peeled).vertices);
    const std::vector<Face> objFaces = obj_.allFaces(), plyFaces = ply_.allFaces();
    ASSERT_EQ(plyFaces.size(), objFaces.size());
    // The OBJ text reads back to the very floats the PLY holds.
    for (std::size_t f = 0; f < objFaces.size(); ++f)
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(plyFaces[f][k].position, objFaces[f][k].position) << "face " << f;
            ASSERT_EQ(plyFaces[f][k].normal, objFaces[f][k].normal) << "face " << f;
        }
}

TEST_P(ExportedState, NormalsAreUnitLength)
{
    for (const MeshFile* mesh : {&obj_, &ply_}) {
        ASSERT_FALSE(mesh->normals.empty());
        for (const V3& n : mesh->normals) {
            const double length =
                std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            ASSERT_NEAR(length, 1.0, 1e-6) << n[0] << " " << n[1] << " " << n[2];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, ExportedState, ::testing::ValuesIn(states), stateName);

// Where the mesh goes and in which format: by default zorvel-peel.obj; the
// extension of --output decides in either case; --format overrides it, and
// names the default file's extension without --output.
TEST(ExportOptions, NameAndFormat)
{
    const struct {
        const char* arguments;
        const char* file;
        bool ply;
    } cases[] = {
        {"", "zorvel-peel.obj", false},
        {"--format ply", "zorvel-peel.ply", true},
        {"--keys=u --output=mesh.PLY", "mesh.PLY", true},
        {"--output sub/mesh.Obj", "sub/mesh.Obj", false},
        {"--format=obj --output mesh.ply", "mesh.ply", false},
        {"--output mesh.obj --format ply", "mesh.obj", true},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directory(dir.path() / "sub");
        const ToolRun run = runExport(dir.path(), c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.stderrText;
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{c.file}) << c.arguments;
        std::ifstream in(dir.path() / c.file, std::ios::binary);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first.rfind(c.ply ? "ply" : "# Zorvel Peel mesh", 0), 0u)
            << c.arguments << ": starts with " << first;
        EXPECT_EQ(run.stdoutText, "") << c.arguments;
    }
}

TEST(ExportOptions, HelpShowsTheUsageAndWritesNothing)
{
    ScratchDir dir;
    const ToolRun run = runExport(dir.path(), "--keys u --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.stdoutText.rfind("Usage: zorvel-peel-export", 0), 0u) << run.stdoutText;
    EXPECT_EQ(run.stderrText, "");
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

std::array<double, 3> faceNormal(const Face& f)
{
    const auto& a = f[0].position;
    const auto& b = f[1].position;
    const auto& c = f[2].position;
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

double dotWithCentroid(const Face& f, const std::array<double, 3>& n)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        sum += n[k] * (double(f[0].position[k]) + f[1].position[k] + f[2].position[k]);
    return sum;
}

double dotWithNormals(const Face& f, const std::array<double, 3>& n)
{
    double sum = 0.0;
    for (std::size_t k = 0; k < 3; ++k)
        sum += n[k] * (double(f[0].normal[k]) + f[1].normal[k] + f[2].normal[k]);
    return sum;
}

// The unpeeled fruit is a sphere of radius 2 about the origin: the outer rind
// must face away from the centre and the inner rind toward it, each the way
// its stored normals point; the fruit body faces away from the centre (its
// segment lines carry inverted normals on purpose). Along every intact curve
// both cut faces are drawn, the lower edge of one turn and the upper edge of
// the next: the same triangles, turned opposite ways.
TEST(ExportWinding, FacesTurnTheWayTheSurfacesFace)
{
    ScratchDir dir;
    ASSERT_EQ(runExport(dir.path(), "--output mesh.obj").status, 0);
    const MeshFile mesh = readObj(dir.path() / "mesh.obj");
    ASSERT_EQ(mesh.groups.size(), 4u);

    std::size_t wrong[4] = {0, 0, 0, 0};
    for (const Face& f : mesh.groups[0].faces) {
        const auto n = faceNormal(f);
        wrong[0] += !(dotWithCentroid(f, n) > 0.0 && dotWithNormals(f, n) > 0.0);
    }
    for (const Face& f : mesh.groups[1].faces) {
        const auto n = faceNormal(f);
        wrong[1] += !(dotWithCentroid(f, n) < 0.0 && dotWithNormals(f, n) > 0.0);
    }
    for (const Face& f : mesh.groups[3].faces)
        wrong[3] += !(dotWithCentroid(f, faceNormal(f)) > 0.0);

    // Each cut face, keyed by its corners in turning order from the smallest;
    // its twin has the same key read backwards.
    using Key = std::array<V3, 3>;
    std::map<Key, int> cut;
    const auto key = [](V3 a, V3 b, V3 c) {
        while (!(a <= b && a <= c)) {
            const V3 t = a;
            a = b;
            b = c;
            c = t;
        }
        return Key{a, b, c};
    };
    for (const Face& f : mesh.groups[2].faces)
        ++cut[key(f[0].position, f[1].position, f[2].position)];
    for (const auto& [corners, count] : cut) {
        const auto twin = cut.find(key(corners[0], corners[2], corners[1]));
        wrong[2] += count != 1 || twin == cut.end() || twin->second != 1;
    }
    EXPECT_EQ(wrong[0], 0u) << "outer_rind";
    EXPECT_EQ(wrong[1], 0u) << "inner_rind";
    EXPECT_EQ(wrong[2], 0u) << "cut_edges";
    EXPECT_EQ(wrong[3], 0u) << "fruit_body";
}

// The test for "no area": the height over the longest side against a bound.
TEST(ExportDegenerateTriangle, HeightOverTheLongestSide)
{
    const struct {
        Vec3 a, b, c;
        double tolerance;
        bool degenerate;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0.0, true},          // one point
        {{1, 2, 3}, {1, 2, 3}, {0, 0, 1}, 0.0, true},          // two corners at one place
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0.0, true},          // on one line
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-7f, 0}, 1e-6, true},  // a sliver below the bound
        {{0, 0, 0}, {1, 0, 0}, {0.5f, 1e-5f, 0}, 1e-6, false}, // above it
        {{0, 0, 0}, {1e-4f, 0, 0}, {0, 1e-4f, 0}, 1e-6, false}, // small but well shaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDegenerateTriangle(c.a, c.b, c.c, c.tolerance), c.degenerate)
            << "(" << c.c.x << ", " << c.c.y << ", " << c.c.z << ") tolerance " << c.tolerance;
}

}  // namespace
