// zorvel-peel-export's glTF files, read back with tinygltf's loader and held
// to the OBJ of the same keys: the same triangles, each distinct vertex
// once, the segment lines on the fruit body's meridians, the viewer's
// materials, the model's height; .gltf the same model as .glb; the same keys
// the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "export/tinyGltf.h"
#include "exportTestSupport.h"

namespace {

using namespace exportTest;

// The caller says which form the bytes have. A failed parse is recorded but a model still comes
// back, so callers check its sizes with ASSERT before they index into it. A warning from the
// loader fails the test as well.
tinygltf::Model loadModel(const std::string& bytes, bool binary)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string error, warning;
    const bool loaded =
        binary ? loader.LoadBinaryFromMemory(&model, &error, &warning,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             unsigned(bytes.size()))
               : loader.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                            unsigned(bytes.size()), "");
    EXPECT_TRUE(loaded) << error;
    EXPECT_EQ(warning, "");
    return model;
}

// The bytes an accessor covers, read as its type says.
const unsigned char* accessorData(const tinygltf::Model& model, int index, std::size_t& stride,
                                  std::size_t elementSize)
{
    // A missing reference is -1 in tinygltf; cast to std::size_t it becomes huge, so at() throws
    // and the test fails instead of reading outside the vector.
    const tinygltf::Accessor& accessor = model.accessors.at(std::size_t(index));
    const tinygltf::BufferView& view = model.bufferViews.at(std::size_t(accessor.bufferView));
    const std::vector<unsigned char>& data = model.buffers.at(std::size_t(view.buffer)).data;
    // glTF leaves byteStride out for tightly packed data and tinygltf then gives 0, so the element
    // size takes its place.
    stride = view.byteStride != 0 ? view.byteStride : elementSize;
    const std::size_t begin = view.byteOffset + accessor.byteOffset;
    // The last element needs only its own bytes, not a whole stride: ten packed VEC3s at offset 0
    // need 12 * 9 + 12 = 120 bytes.
    EXPECT_LE(begin + stride * (accessor.count - 1) + elementSize, data.size());
    // The pointer goes into the model's own buffer, so it holds only while the model lives and
    // that buffer is not resized.
    return data.data() + begin;
}

std::vector<V3> readVec3s(const tinygltf::Model& model, int index)
{
    const tinygltf::Accessor& accessor = model.accessors.at(std::size_t(index));
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    EXPECT_EQ(accessor.type, TINYGLTF_TYPE_VEC3);
    std::size_t stride = 0;
    const unsigned char* data = accessorData(model, index, stride, 12);
    std::vector<V3> values(accessor.count);
    // Component k of element i starts at i * stride + 4 * k: in packed data the z of element 2 is
    // at 2 * 12 + 8 = 32.
    for (std::size_t i = 0; i < accessor.count; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            values[i][k] = littleEndianFloat(data + i * stride + 4 * k);
    return values;
}

// Takes 32-bit indices only. An exporter that wrote 16-bit ones for small models would fail here,
// and the element size of 4 would have to change with the type.
std::vector<std::uint32_t> readIndices(const tinygltf::Model& model, int index)
{
    const tinygltf::Accessor& accessor = model.accessors.at(std::size_t(index));
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    EXPECT_EQ(accessor.type, TINYGLTF_TYPE_SCALAR);
    std::size_t stride = 0;
    const unsigned char* data = accessorData(model, index, stride, 4);
    std::vector<std::uint32_t> values(accessor.count);
    for (std::size_t i = 0; i < accessor.count; ++i)
        values[i] = std::uint32_t(littleEndianInt(data + i * stride));
    return values;
}

// The exporter puts a primitive's name in its extras. When there is none an empty name comes back
// rather than an exception, and the caller's comparison reports it.
std::string extrasName(const tinygltf::Primitive& primitive)
{
    if (!primitive.extras.IsObject() || !primitive.extras.Has("name"))
        return "";
    return primitive.extras.Get("name").Get<std::string>();
}

struct State {
    const char* name;
    // Put between single quotes on the tool's command line, so it must not hold a single quote
    // itself.
    const char* keys;
    // Latitude bands of the fruit body, which is also the number of segments in one segment line.
    std::size_t bands;
    double lift;  // "m" lowers the model by 0.1
};

// A lift is 0.1 for each "m" in the keys, so "m*3" gives 0.3; change the two together.
const State states[] = {
    {"StartUp", "", 36, 0.0},
    {"PeeledAndLowered", "u*5 m*3", 36, 0.3},
    {"OtherCounts", "W N u*3", 39, 0.0},
};

// Becomes the end of the test's name, where GoogleTest takes only letters, digits and underscores,
// and each name once.
std::string stateName(const ::testing::TestParamInfo<State>& info) { return info.param.name; }
// GoogleTest finds this by argument-dependent lookup and prints the keys in its messages; without
// it a State would show as raw bytes.
void PrintTo(const State& state, std::ostream* out) { *out << "keys '" << state.keys << "'"; }

class GltfState : public ::testing::TestWithParam<State> {
protected:
    // Exports the same keys in three formats, then reads the files back. A failed ASSERT here
    // keeps the test body from running, so the tests may index four groups and five primitives
    // without checking again.
    void SetUp() override
    {
        const std::string keys = std::string("--keys '") + GetParam().keys + "'";
        for (const char* name : {"mesh.obj", "mesh.glb", "mesh.gltf"}) {
            const ToolRun run = runExport(dir_.path(), keys + " --output " + name);
            ASSERT_EQ(run.status, 0) << run.stderrText;
            // Only this run's report is kept: the vertex counts in it are compared with the model
            // later.
            if (std::string(name) == "mesh.glb")
                glbReport_ = run.stderrText;
        }
        obj_ = readObj(dir_.path() / "mesh.obj");
        glbBytes_ = readFile(dir_.path() / "mesh.glb");
        gltfText_ = readFile(dir_.path() / "mesh.gltf");
        glb_ = loadModel(glbBytes_, true);
        ASSERT_EQ(obj_.groups.size(), 4u);
        ASSERT_EQ(glb_.meshes.size(), 1u);
        // Four surfaces, in the order of the OBJ's groups, then the segment lines.
        ASSERT_EQ(glb_.meshes[0].primitives.size(), 5u);
    }

    ScratchDir dir_;
    MeshFile obj_;
    std::string glbBytes_, gltfText_, glbReport_;
    tinygltf::Model glb_;
};

// Follows the indices back to corners and compares these with the OBJ's faces in order, so a
// reordered face or a rotated triangle fails too.
TEST_P(GltfState, SurfacesHoldTheObjTrianglesWithEachVertexOnce)
{
    const std::vector<tinygltf::Primitive>& primitives = glb_.meshes[0].primitives;
    const int positions = primitives[0].attributes.at("POSITION");
    const int normals = primitives[0].attributes.at("NORMAL");
    const std::vector<V3> p = readVec3s(glb_, positions), n = readVec3s(glb_, normals);
    ASSERT_EQ(p.size(), n.size());

    for (std::size_t g = 0; g < 4; ++g) {
        const tinygltf::Primitive& primitive = primitives[g];
        const Group& group = obj_.groups[g];
        EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES) << group.name;
        EXPECT_EQ(extrasName(primitive), group.name);
        EXPECT_EQ(primitive.material, int(g)) << group.name;
        // Every surface shares the one list of vertices.
        EXPECT_EQ(primitive.attributes.at("POSITION"), positions) << group.name;
        EXPECT_EQ(primitive.attributes.at("NORMAL"), normals) << group.name;
        const std::vector<std::uint32_t> indices = readIndices(glb_, primitive.indices);
        ASSERT_EQ(indices.size(), 3 * group.faces.size()) << group.name;
        for (std::size_t f = 0; f < group.faces.size(); ++f)
            for (std::size_t k = 0; k < 3; ++k) {
                // Corner 1 of face 2 is index 3 * 2 + 1 = 7.
                const std::uint32_t v = indices[3 * f + k];
                ASSERT_LT(v, p.size());
                // Compared exactly: the OBJ's decimal text must read back to the very floats the
                // GLB stores.
                ASSERT_EQ(p[v], group.faces[f][k].position) << group.name << " face " << f;
                ASSERT_EQ(n[v], group.faces[f][k].normal) << group.name << " face " << f;
            }
    }
    // The loops above found each OBJ corner in the list, so it has at least this many entries;
    // being no longer means no vertex is repeated or unused.
    const std::size_t distinct = distinctCorners(obj_.allFaces());
    EXPECT_EQ(p.size(), distinct);
    EXPECT_NE(glbReport_.find(std::to_string(distinct) + " vertices (" +
                              std::to_string(obj_.vertexCount) + " in the OBJ)"),
              std::string::npos) << glbReport_;
}

// Eight lines from pole to pole, one segment per latitude band, 45 degrees of
// longitude apart, one on the meridian through +z; on the fruit body's
// vertices, in its material.
TEST_P(GltfState, SegmentLinesRunDownEightMeridiansOfTheFruitBody)
{
    const tinygltf::Primitive& lines = glb_.meshes[0].primitives[4];
    EXPECT_EQ(lines.mode, TINYGLTF_MODE_LINE);
    EXPECT_EQ(extrasName(lines), "segment_lines");
    EXPECT_EQ(lines.material, 3);
    EXPECT_EQ(lines.attributes.count("NORMAL"), 0u);
    const std::vector<V3> p = readVec3s(glb_, lines.attributes.at("POSITION"));
    const std::vector<std::uint32_t> indices = readIndices(glb_, lines.indices);
    // Separate segments, two indices each: 2 * 8 * 36 = 576 for 36 bands, 624 for 39.
    ASSERT_EQ(indices.size(), 2 * 8 * GetParam().bands);

    // Looked up by exact position, so a line vertex that was computed anew and differs in the last
    // bit counts as off the body.
    std::set<V3> body;
    for (const Face& f : obj_.groups[3].faces)
        for (const Corner& c : f)
            body.insert(c.position);
    std::set<long> meridians;
    std::size_t offBody = 0, upward = 0, offMeridian = 0;
    for (std::size_t s = 0; s < indices.size(); s += 2) {
        const V3 &upper = p.at(indices[s]), &lower = p.at(indices[s + 1]);
        // Negated so that a level segment, or one with a NaN height, is counted along with one
        // that climbs.
        upward += !(upper[1] > lower[1]);
        for (const V3& v : {upper, lower}) {
            offBody += body.count(v) == 0;
            // On the axis the longitude is undefined; atan2 would give an arbitrary angle and
            // spoil the count of meridians.
            if (std::hypot(v[0], v[2]) < 1e-5)
                continue;  // a pole
            // With x before z the angle is 0 on +z and 90 on +x.
            const double degrees = std::atan2(double(v[0]), double(v[2])) * 180.0 / M_PI;
            const long step = std::lround(degrees / 45.0);
            offMeridian += std::fabs(degrees - 45.0 * double(step)) > 1e-3;
            // Brings both ends of atan2's range together: -45 degrees is step -1 and becomes 7,
            // while -180 and 180 are steps -4 and 4 and both become 4.
            meridians.insert((step + 8) % 8);
        }
    }
    EXPECT_EQ(offBody, 0u);
    EXPECT_EQ(upward, 0u);
    EXPECT_EQ(offMeridian, 0u);
    EXPECT_EQ(meridians.size(), 8u);
}

TEST_P(GltfState, MaterialsAndTheModelsHeight)
{
    EXPECT_EQ(glb_.asset.version, "2.0");
    EXPECT_EQ(glb_.asset.generator, "Zorvel Peel");

    // Base colour the diffuse colour, no metal, roughness (2 / (n + 2))^(1/4)
    // for shininess n = 60, 5, 10; the rind seen from both sides.
    const struct {
        const char* name;
        std::vector<double> colour;
        // For the outer rind n is 60: 2 / 62 = 0.032258, whose fourth root is 0.4238. The inner
        // rind and the cut edges have 5, the fruit body 10.
        double roughness;
        bool doubleSided;
    } expected[] = {
        {"outer_rind", {1, 0.2, 0, 1}, 0.4237987, true},
        {"inner_rind", {1, 1, 1, 1}, 0.7311104, true},
        {"cut_edges", {1, 1, 1, 1}, 0.7311104, true},
        {"fruit_body", {1, 0.23, 0, 0.8}, 0.6389431, false},
    };
    ASSERT_EQ(glb_.materials.size(), 4u);
    for (std::size_t m = 0; m < 4; ++m) {
        const tinygltf::Material& material = glb_.materials[m];
        EXPECT_EQ(material.name, expected[m].name);
        // Exact doubles: a float 0.2 widened before writing would read back as 0.200000003 and
        // fail.
        EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor, expected[m].colour) << material.name;
        EXPECT_EQ(material.pbrMetallicRoughness.metallicFactor, 0.0) << material.name;
        EXPECT_NEAR(material.pbrMetallicRoughness.roughnessFactor, expected[m].roughness, 1e-6)
            << material.name;
        EXPECT_EQ(material.doubleSided, expected[m].doubleSided) << material.name;
        // Holds for the fruit body too, though its alpha is 0.8: in this mode glTF ignores alpha
        // and draws it solid.
        EXPECT_EQ(material.alphaMode, "OPAQUE") << material.name;
    }

    ASSERT_EQ(glb_.scenes.size(), 1u);
    EXPECT_EQ(glb_.defaultScene, 0);
    EXPECT_EQ(glb_.scenes[0].nodes, std::vector<int>{0});
    ASSERT_EQ(glb_.nodes.size(), 1u);
    EXPECT_EQ(glb_.nodes[0].mesh, 0);
    const std::vector<double>& t = glb_.nodes[0].translation;
    // The translation must be written even when the model is not lowered; tinygltf leaves the
    // vector empty if the node has none.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_NEAR(t[1], -GetParam().lift, 1e-6);
    EXPECT_EQ(t[2], 0.0);
}

// The .gltf is the .glb's JSON with the data inline.
TEST_P(GltfState, TextFormHoldsTheSameModel)
{
    // A GLB starts with a 12-byte header; the first chunk's length is at 12, its type at 16 and
    // its JSON text from 20.
    const std::uint32_t jsonLength = std::uint32_t(littleEndianInt(
        reinterpret_cast<const unsigned char*>(glbBytes_.data()) + 12));
    nlohmann::json glbJson = nlohmann::json::parse(glbBytes_.substr(20, jsonLength));
    nlohmann::json gltfJson = nlohmann::json::parse(gltfText_);
    ASSERT_EQ(gltfJson["buffers"].size(), 1u);
    EXPECT_EQ(gltfJson["buffers"][0]["uri"].get<std::string>().rfind(
                  "data:application/octet-stream;base64,", 0), 0u);
    // The one difference allowed. The buffer's byteLength stays, so it has to agree in both forms.
    gltfJson["buffers"][0].erase("uri");
    EXPECT_EQ(glbJson, gltfJson);
    const tinygltf::Model text = loadModel(gltfText_, false);
    ASSERT_EQ(text.buffers.size(), 1u);
    // Base64 decoded by the loader on one side, the GLB's binary chunk on the other.
    EXPECT_EQ(text.buffers[0].data, glb_.buffers[0].data);
}

INSTANTIATE_TEST_SUITE_P(States, GltfState, ::testing::ValuesIn(states), stateName);

// The file depends on the model alone: not on the run, the file's name, or
// the spin and tilt of the view.
TEST(GltfBytes, SameModelSameBytes)
{
    ScratchDir dir;
    fs::create_directory(dir.path() / "sub");
    // The second run takes its format from an extension in capitals, the third from --format, as
    // its file name has no extension.
    const char* runs[] = {"--keys 'u*5' --output first.glb",
                          "--keys 'u*5' --output sub/second.GLB",
                          "--keys 'a <Left>*3 <Up>*2 s*4 u*5' --format glb --output tilted"};
    std::vector<std::string> files;
    for (const char* arguments : runs) {
        const ToolRun run = runExport(dir.path(), arguments);
        ASSERT_EQ(run.status, 0) << arguments << ": " << run.stderrText;
    }
    const std::string first = readFile(dir.path() / "first.glb");
    EXPECT_EQ(readFile(dir.path() / "sub/second.GLB"), first);
    EXPECT_EQ(readFile(dir.path() / "tilted"), first);
}

}  // namespace
