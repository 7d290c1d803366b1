/*
 * Writes the gathered mesh as OBJ text and its materials as MTL text, each into a byte buffer that
 * the caller receives. Both encoders walk the same groups, and the two texts meet only through
 * names: a usemtl in one must find its newmtl in the other. Vertex and colour lines share one
 * helper, so their numbers have the same notation.
 */
#include "export/objFile.h"

#include <cstdint>

#include "export/fileBytes.h"
#include "export/meshSummary.h"
#include "export/surfaceMaterials.h"

namespace {

void appendVec3Line(std::vector<unsigned char>& out, const char* tag, const Vec3& v)
{
    appendText(out, tag + shortestDecimal(v.x) + " " + shortestDecimal(v.y) + " " + shortestDecimal(v.z) + "\n");
}

void appendRgbLine(std::vector<unsigned char>& out, const char* tag, const Rgba& colour)
{
    // Alpha is dropped: the three RGB channels travel as a Vec3.
    appendVec3Line(out, tag, {colour[0], colour[1], colour[2]});
}

}  // namespace

std::vector<unsigned char> encodeObj(const PeelExport& mesh, const std::string& materials)
{
    std::vector<unsigned char> out;
    appendText(out, "# Zorvel Peel mesh: " + meshSummary() + "\n");
    appendText(out, "# " + std::to_string(mesh.positions.size()) + " vertices with normals, " +
                        std::to_string(mesh.triangleCount()) + " triangles\n");
    if (!materials.empty())
        appendText(out, "mtllib " + materials + "\n");
    for (const Vec3& p : mesh.positions)
        appendVec3Line(out, "v ", p);
    for (const Vec3& n : mesh.normals)
        appendVec3Line(out, "vn ", n);
    for (const FaceGroup& group : mesh.groups) {
        appendText(out, std::string("g ") + group.name + "\nusemtl " + group.name + "\n");
        for (const Triangle& t : group.triangles) {
            std::string line = "f";
            for (const std::uint32_t index : t) {
                // OBJ counts from 1, so index 0 becomes "1//1"; widening before the addition keeps
                // the largest 32-bit index from wrapping to 0.
                const std::string number = std::to_string(std::uint64_t(index) + 1);
                line += " " + number + "//" + number;
            }
            appendText(out, line + "\n");
        }
    }
    return out;
}

std::vector<unsigned char> encodeMtl(const PeelExport& mesh)
{
    std::vector<unsigned char> out;
    appendText(out, "# Zorvel Peel materials: " + meshSummary() + "\n");
    for (const FaceGroup& group : mesh.groups) {
        const SurfaceMaterial surface = surfaceMaterial(group);
        const Material& m = surface.material;
        // This name has to equal the group's name, which encodeObj writes after usemtl, or readers
        // find no material.
        appendText(out, std::string("\nnewmtl ") + surface.name + "\n");
        appendRgbLine(out, "Ka ", m.ambientAndDiffuse);
        appendRgbLine(out, "Kd ", m.ambientAndDiffuse);
        appendRgbLine(out, "Ks ", m.specular);
        appendText(out, "Ns " + shortestDecimal(m.shininess) + "\nillum 2\n");
    }
    return out;
}
