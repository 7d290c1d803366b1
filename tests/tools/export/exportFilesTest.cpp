// zorvel-peel-export run as a program: the OBJ, MTL and PLY files it
// writes, read back by small readers of this test's own, against counts
// worked out from the strips that the viewer's frame draws.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exportTestSupport.h"

namespace {

using namespace exportTest;
namespace fs = std::filesystem;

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
    EXPECT_NE(objRun_.stderrText.find(std::to_string(x.vertices) + " vertices,"), std::string::npos)
        << objRun_.stderrText;
    EXPECT_NE(plyRun_.stderrText.find(std::to_string(ply_.vertexCount) + " vertices (" +
                                      std::to_string(x.vertices) + " in the OBJ)"),
              std::string::npos) << plyRun_.stderrText;
    for (const ToolRun* run : {&objRun_, &plyRun_}) {
        EXPECT_EQ(run->stderrText.rfind("zorvel-peel-export: ", 0), 0u) << run->stderrText;
        EXPECT_NE(run->stderrText.find(std::to_string(kept) + " triangles"), std::string::npos)
            << run->stderrText;
        EXPECT_NE(run->stderrText.find(std::to_string(x.dropped) + " triangles without area"),
                  std::string::npos) << run->stderrText;
    }
}

// The same faces, corner by corner; each surface has vertices of its own,
// each distinct vertex once, in the colour of its surface's material.
TEST_P(ExportedState, PlyHoldsTheSameFacesAsObjInTheSurfacesColours)
{
    const std::vector<Face> objFaces = obj_.allFaces(), plyFaces = ply_.allFaces();
    ASSERT_EQ(plyFaces.size(), objFaces.size());
    // The OBJ text reads back to the very floats the PLY holds.
    for (std::size_t f = 0; f < objFaces.size(); ++f)
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(plyFaces[f][k].position, objFaces[f][k].position) << "face " << f;
            ASSERT_EQ(plyFaces[f][k].normal, objFaces[f][k].normal) << "face " << f;
        }

    // The diffuse colours of the viewer's materials, in bytes: 0.2 and 0.23
    // of 255 are 51 and 58.65. The cut edges are drawn in the inner rind's.
    const std::map<std::string, Rgb> colours = {{"outer_rind", {255, 51, 0}},
                                                {"inner_rind", {255, 255, 255}},
                                                {"cut_edges", {255, 255, 255}},
                                                {"fruit_body", {255, 59, 0}}};
    std::size_t first = 0, vertices = 0;
    for (const Group& group : obj_.groups) {
        const Rgb colour = colours.at(group.name);
        std::size_t wrong = 0;
        for (std::size_t f = first; f < first + group.faces.size(); ++f)
            for (const Corner& c : plyFaces[f])
                wrong += c.colour != colour;
        EXPECT_EQ(wrong, 0u) << group.name;
        first += group.faces.size();
        vertices += distinctCorners(group.faces);
    }
    EXPECT_EQ(ply_.vertexCount, vertices);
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
    // What each format's file starts with: the OBJ's comment, PLY's magic
    // word, GLB's magic bytes, the glTF's JSON.
    constexpr const char* obj = "# Zorvel Peel mesh";
    const struct {
        const char* arguments;
        std::vector<std::string> files;  // sorted; the first is the mesh
        const char* start;
    } cases[] = {
        {"", {"zorvel-peel.obj", "zorvel-peel.mtl"}, obj},
        {"--format ply", {"zorvel-peel.ply"}, "ply"},
        {"--format glb", {"zorvel-peel.glb"}, "glTF"},
        {"--format gltf", {"zorvel-peel.gltf"}, "{"},
        {"--keys=u --output=mesh.PLY", {"mesh.PLY"}, "ply"},
        {"--output sub/mesh.Obj", {"sub/mesh.Obj", "sub/mesh.mtl"}, obj},
        {"--output mesh.GLB", {"mesh.GLB"}, "glTF"},
        {"--output mesh.glTF", {"mesh.glTF"}, "{"},
        {"--format=obj --output mesh.ply", {"mesh.ply", "mesh.mtl"}, obj},
        {"--format obj --output mesh", {"mesh", "mesh.mtl"}, obj},
        {"--output mesh.obj --format ply", {"mesh.obj"}, "ply"},
        {"--output mesh.gltf --format glb", {"mesh.gltf"}, "glTF"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directory(dir.path() / "sub");
        const ToolRun run = runExport(dir.path(), c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.stderrText;
        std::vector<std::string> files = c.files;
        std::sort(files.begin(), files.end());
        EXPECT_EQ(filesIn(dir.path()), files) << c.arguments;
        const std::string text = readFile(dir.path() / c.files[0]);
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << c.arguments << ": starts with " << text.substr(0, 20);
        EXPECT_EQ(run.stdoutText, "") << c.arguments;
    }
}

// The OBJ names its material file, which lies beside it, and each group its
// material; the file holds the viewer's colours. Names with white space,
// which "mtllib" would read as several names, or control characters, which
// would break its line (a newline would start lines of the name's making),
// get '_' in the material file's name.
TEST(ExportMaterials, ObjNamesItsMaterialFileBesideIt)
{
    const struct {
        const char* output;
        const char* materials;
    } cases[] = {
        {"mesh.obj", "mesh.mtl"},
        {"sub/peel.v2.OBJ", "sub/peel.v2.mtl"},
        {"'sub/my peel.obj'", "sub/my_peel.mtl"},
        {"'a\nf 1 2 3\n.obj'", "a_f_1_2_3_.mtl"},
        {"'sub/c\rd.obj'", "sub/c_d.mtl"},
        {"'tab\tand\x7f.obj'", "tab_and_.mtl"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        fs::create_directory(dir.path() / "sub");
        const ToolRun run = runExport(dir.path(), std::string("--keys u --output ") + c.output);
        ASSERT_EQ(run.status, 0) << run.stderrText;
        std::string objName = c.output;
        objName.erase(std::remove(objName.begin(), objName.end(), '\''), objName.end());
        const MeshFile mesh = readObj(dir.path() / objName);
        EXPECT_EQ(mesh.materialLibrary, fs::path(c.materials).filename().string()) << c.output;
        ASSERT_EQ(mesh.groups.size(), 4u);
        for (const Group& group : mesh.groups)
            EXPECT_EQ(group.material, group.name) << c.output;
        EXPECT_TRUE(fs::is_regular_file(dir.path() / c.materials)) << c.output;
        EXPECT_NE(run.stderrText.find("and '" + std::string(c.materials) + "'"), std::string::npos)
            << run.stderrText;
    }

    // The frame's material table: ambient and diffuse are one colour; the
    // cut edges are drawn with the inner rind's material.
    ScratchDir dir;
    ASSERT_EQ(runExport(dir.path(), "--output mesh.obj").status, 0);
    std::istringstream in(readFile(dir.path() / "mesh.mtl"));
    std::map<std::string, std::map<std::string, std::vector<float>>> materials;
    std::string line, current;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "newmtl") {
            fields >> current;
        } else if (!tag.empty() && tag[0] != '#' && tag != "illum") {
            float value;
            while (fields >> value)
                materials[current][tag].push_back(value);
        }
    }
    using Values = std::map<std::string, std::vector<float>>;
    const std::map<std::string, Values> expected = {
        {"outer_rind", {{"Ka", {1, 0.2f, 0}}, {"Kd", {1, 0.2f, 0}}, {"Ks", {1, 1, 1}}, {"Ns", {60}}}},
        {"inner_rind", {{"Ka", {1, 1, 1}}, {"Kd", {1, 1, 1}}, {"Ks", {1, 1, 1}}, {"Ns", {5}}}},
        {"cut_edges", {{"Ka", {1, 1, 1}}, {"Kd", {1, 1, 1}}, {"Ks", {1, 1, 1}}, {"Ns", {5}}}},
        {"fruit_body", {{"Ka", {1, 0.23f, 0}}, {"Kd", {1, 0.23f, 0}}, {"Ks", {1, 1, 1}}, {"Ns", {10}}}},
    };
    EXPECT_EQ(materials, expected);
}

// A stream has no folder beside it: the OBJ goes alone, without "mtllib",
// and standard error says so.
TEST(ExportMaterials, ObjToStandardOutputGoesAlone)
{
    ScratchDir dir;
    const ToolRun run = runExport(dir.path(), "--format obj --output -");
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(filesIn(dir.path()).empty());
    const MeshFile mesh = readObjText(run.stdoutText);
    EXPECT_EQ(mesh.materialLibrary, "");
    EXPECT_EQ(mesh.groups.size(), 4u);
    EXPECT_EQ(run.stderrText.rfind("zorvel-peel-export: no material file beside standard output", 0), 0u)
        << run.stderrText;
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

}  // namespace
