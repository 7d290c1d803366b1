/*
 * Turns an indexed peel mesh into the bytes of a glTF 2.0 file. encodeGltf fills one tinygltf
 * model in the order its references need: materials, the buffer and its three views, the
 * accessors, then the mesh, node and scene, which point at earlier elements by index. sceneGlb
 * gathers and indexes the current scene's mesh first, then asks for the binary form. The node's
 * height comes from the process-wide lift at the time of encoding, not from the peel.
 */
#define TINYGLTF_IMPLEMENTATION
#include "export/gltfModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "app/sceneState.h"
#include "export/fileBytes.h"
#include "export/surfaceMaterials.h"
#include "export/tinyGltf.h"

namespace {

constexpr const char* generatorName = "Zorvel Peel";
constexpr const char* meshName = "zorvel_peel";
constexpr const char* linesName = "segment_lines";

// The float as the JSON writes it: the double of its shortest decimal, which
// the writer prints with those digits, 0.2f as 0.2, not 0.20000000298023224.
double jsonNumber(float value) { return std::strtod(shortestDecimal(value).c_str(), nullptr); }

// Twelve bytes per vector with no padding, which is what vec3Stride and the accessor offsets count
// on.
void appendVec3s(std::vector<unsigned char>& bytes, const std::vector<Vec3>& values)
{
    for (const Vec3& v : values)
        for (const float c : {v.x, v.y, v.z})
            appendFloat(bytes, c);
}

// Records bytes begin up to, not including, end of buffer 0 and returns the view's index. A stride
// of 0 means tightly packed; glTF allows a stride for vertex data only.
int addView(tinygltf::Model& model, std::size_t begin, std::size_t end, int target, int stride)
{
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = begin;
    view.byteLength = end - begin;
    view.byteStride = std::size_t(stride);
    view.target = target;
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

// offset counts from the start of the view, not of the buffer; count is in whole elements (vectors
// or single indices), not bytes.
int addAccessor(tinygltf::Model& model, int view, std::size_t offset, std::size_t count,
                int componentType, int type)
{
    tinygltf::Accessor accessor;
    accessor.bufferView = view;
    accessor.byteOffset = offset;
    accessor.count = count;
    accessor.componentType = componentType;
    accessor.type = type;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

// The bounds that glTF asks of every position accessor, as the floats hold
// them.
void setBounds(tinygltf::Accessor& accessor, const std::vector<Vec3>& positions)
{
    // Needs at least one position; encodeGltf skips empty lists before it calls this.
    Vec3 low = positions.front(), high = positions.front();
    for (const Vec3& p : positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    accessor.minValues = {double(low.x), double(low.y), double(low.z)};
    accessor.maxValues = {double(high.x), double(high.y), double(high.z)};
}

tinygltf::Material materialOf(const SurfaceMaterial& surface)
{
    tinygltf::Material material;
    material.name = surface.name;
    const Rgba& diffuse = surface.material.ambientAndDiffuse;
    material.pbrMetallicRoughness.baseColorFactor = {
        jsonNumber(diffuse[0]), jsonNumber(diffuse[1]), jsonNumber(diffuse[2]),
        jsonNumber(diffuse[3])};
    // Set explicitly because glTF takes a missing metallic factor as 1, full metal.
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor =
        jsonNumber(roughnessOfShininess(surface.material.shininess));
    material.doubleSided = surface.doubleSided;
    return material;
}

// A glTF primitive has no name property of its own, so the name travels in its extras.
tinygltf::Value nameExtras(const char* name)
{
    tinygltf::Value::Object extras;
    extras["name"] = tinygltf::Value(std::string(name));
    return tinygltf::Value(extras);
}

}  // namespace

std::vector<unsigned char> encodeGltf(const IndexedPeel& peel, GltfForm form)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = generatorName;

    // One material per group, in group order; the lines take the fruit
    // body's.
    std::vector<int> materialOfPart;
    int fruitMaterial = 0;
    for (const IndexedPart& part : peel.parts) {
        // No entry is added to materialOfPart here, yet it is read by part number further down:
        // parts with a group must come before those without.
        if (part.group == nullptr)
            continue;
        // Read before the push_back below, so the size is the index this material is about to get.
        if (part.group->pass == FramePass::fruitBody)
            fruitMaterial = int(model.materials.size());
        materialOfPart.push_back(int(model.materials.size()));
        model.materials.push_back(materialOf(surfaceMaterial(*part.group)));
    }

    // The binary buffer: three views, the positions of every vertex list,
    // then their normals, then the indices of every part; each accessor is a
    // slice of its view.
    model.buffers.emplace_back();
    // This reference holds only as long as no further buffer is added to the model.
    std::vector<unsigned char>& bytes = model.buffers[0].data;
    std::vector<std::size_t> positionsAt, normalsAt, indicesAt;
    for (const VertexList& list : peel.lists) {
        positionsAt.push_back(bytes.size());
        appendVec3s(bytes, list.positions);
    }
    const std::size_t positionsEnd = bytes.size();
    for (const VertexList& list : peel.lists) {
        // Relative to the normals' view. With lists of 4 and 6 vertices the positions end at byte
        // 120; the second list's normals start at byte 168 and are recorded as 48.
        normalsAt.push_back(bytes.size() - positionsEnd);
        appendVec3s(bytes, list.normals);
    }
    const std::size_t normalsEnd = bytes.size();
    for (const IndexedPart& part : peel.parts) {
        indicesAt.push_back(bytes.size() - normalsEnd);
        // Indices are written unshifted: they count from the first vertex of the part's own list,
        // where that list's accessors begin.
        for (const std::uint32_t index : part.indices)
            appendLittleEndian32(bytes, index);
    }
    constexpr int vec3Stride = 12;
    const int positionView =
        addView(model, 0, positionsEnd, TINYGLTF_TARGET_ARRAY_BUFFER, vec3Stride);
    const int normalView =
        addView(model, positionsEnd, normalsEnd, TINYGLTF_TARGET_ARRAY_BUFFER, vec3Stride);
    const int indexView =
        addView(model, normalsEnd, bytes.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, 0);

    // Positions and normals of each list that has vertices.
    std::vector<int> positionOf(peel.lists.size(), -1), normalOf(peel.lists.size(), -1);
    for (std::size_t l = 0; l < peel.lists.size(); ++l) {
        const VertexList& list = peel.lists[l];
        // A glTF accessor must hold at least one element, so an empty list keeps -1 and gets none.
        if (list.positions.empty())
            continue;
        positionOf[l] = addAccessor(model, positionView, positionsAt[l], list.positions.size(),
                                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
        // back() is the position accessor only until the next addAccessor, so the bounds go in
        // before the normals are added.
        setBounds(model.accessors.back(), list.positions);
        normalOf[l] = addAccessor(model, normalView, normalsAt[l], list.normals.size(),
                                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
    }

    // A primitive per part that has faces or segments. A line has no side to
    // light: the lines go without normals.
    tinygltf::Mesh mesh;
    mesh.name = meshName;
    for (std::size_t k = 0; k < peel.parts.size(); ++k) {
        const IndexedPart& part = peel.parts[k];
        // k still advances past an empty part, which keeps indicesAt and materialOfPart in step
        // with the parts.
        if (part.indices.empty())
            continue;
        const bool lines = part.group == nullptr;
        tinygltf::Primitive primitive;
        primitive.attributes["POSITION"] = positionOf[part.list];
        if (!lines)
            primitive.attributes["NORMAL"] = normalOf[part.list];
        primitive.indices = addAccessor(model, indexView, indicesAt[k], part.indices.size(),
                                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR);
        primitive.mode = lines ? TINYGLTF_MODE_LINE : TINYGLTF_MODE_TRIANGLES;
        primitive.material = lines ? fruitMaterial : materialOfPart[k];
        primitive.extras = nameExtras(lines ? linesName : part.group->name);
        mesh.primitives.push_back(primitive);
    }
    model.meshes.push_back(mesh);

    // The frame draws the model lift lower; its rotations are the view's, not
    // the model's.
    tinygltf::Node node;
    node.name = meshName;
    node.mesh = 0;
    // Subtracted from zero rather than negated: a lift of 0 gives 0, where negation would give -0
    // and be written so. A lift of 0.5 gives -0.5.
    node.translation = {0.0, jsonNumber(0.0f - lift), 0.0};
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes = {0};
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream out(std::ios::out | std::ios::binary);
    tinygltf::TinyGLTF writer;
    // The last two arguments are pretty printing and the binary container, so the text form is
    // indented JSON.
    writer.WriteGltfSceneToStream(&model, out, form == GltfForm::text, form == GltfForm::binary);
    const std::string file = out.str();
    return std::vector<unsigned char>(file.begin(), file.end());
}

// On failure bytes is left as it was; on success its old content is replaced, not added to.
bool sceneGlb(std::vector<unsigned char>& bytes, std::string& error)
{
    PeelExport mesh;
    if (!gatherPeelMesh(mesh, error))
        return false;
    bytes = encodeGltf(indexPeelMesh(mesh, VertexLists::shared), GltfForm::binary);
    return true;
}
