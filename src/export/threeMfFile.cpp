/*
 * Builds a 3MF package in memory by appending XML text straight onto the byte vector of a
 * ZipArchive, so whatever is appended between beginZipEntry and endZipEntry is that entry's data.
 * encode3mf writes the two fixed package parts first, then the model: materials, one object per
 * part of the solid, and the build items that place them. The ids must agree across these
 * sections. An empty result stands for failure, and scenePrint3mf turns it into an error text.
 */
#include "export/threeMfFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "export/fileBytes.h"
#include "export/zipPackage.h"
#include "render/materials.h"

namespace {

constexpr const char* contentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    " <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    " <Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

constexpr const char* packageRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

// The base materials, in the order of their indices in the group.
constexpr struct {
    const char* name;
    FramePass pass;
} baseMaterials[] = {{"outer_rind", FramePass::outerRind},
                     {"inner_rind", FramePass::innerRind},
                     {"fruit_body", FramePass::fruitBody}};
// The group and the objects draw their ids from one number space, so objects are numbered from the
// next id up: part 0 is object 2, part 1 is object 3.
constexpr int materialGroupId = 1;
// Has to stay the position of inner_rind in baseMaterials, since appendObject writes it as a
// facet's p1 without a lookup.
constexpr int innerRindIndex = 1;

int materialIndex(FramePass pass)
{
    // The bound is the table's length and must grow with it. A pass that is not in the table falls
    // through to index 0, the outer rind.
    for (int i = 0; i < 3; ++i)
        if (baseMaterials[i].pass == pass)
            return i;
    return 0;
}

void append(std::vector<unsigned char>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}

void append(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void appendUnsigned(std::vector<unsigned char>& out, std::uint32_t value)
{
    // Room enough for the ten digits of the largest 32-bit value and the terminating zero.
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%u", unsigned(value));
    out.insert(out.end(), digits, digits + length);
}

// The colour "#RRGGBB" of a material's diffuse colour, drawn opaque as the
// window draws it.
std::string displayColour(const Material& material)
{
    // Exactly the hash sign, six digits and the terminating zero, which holds for channels from 0
    // to 1. A channel of 0.2 becomes 51 and is written as 33.
    char text[8];
    const Rgba& c = material.ambientAndDiffuse;
    const auto byte = [](float channel) { return int(std::lround(double(channel) * 255.0)); };
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c[0]), byte(c[1]), byte(c[2]));
    return text;
}

// XML's five special characters as entities.
std::string escaped(const std::string& text)
{
    // Each input character is looked at once and the result goes to a separate string, so the
    // ampersand of an added entity is not escaped again: a<b becomes a&lt;b.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

// Writes one part as a mesh object. The pid and pindex on the object are the default material for
// the triangles that name none of their own, and vertex numbers start at 0 within each object, so
// the part's indices go out unchanged.
void appendObject(std::vector<unsigned char>& out, const SolidPart& part, int id)
{
    append(out, " <object id=\"");
    appendUnsigned(out, std::uint32_t(id));
    append(out, std::string("\" type=\"model\" name=\"") + part.name + "\" pid=\"" +
                    std::to_string(materialGroupId) + "\" pindex=\"" +
                    std::to_string(materialIndex(part.material)) + "\">\n  <mesh>\n   <vertices>\n");
    for (const Vec3& p : part.positions) {
        append(out, "    <vertex x=\"");
        append(out, shortestDecimal(p.x));
        append(out, "\" y=\"");
        append(out, shortestDecimal(p.y));
        append(out, "\" z=\"");
        append(out, shortestDecimal(p.z));
        append(out, "\"/>\n");
    }
    append(out, "   </vertices>\n   <triangles>\n");
    for (std::size_t k = 0; k < part.triangles.size(); ++k) {
        const Triangle& t = part.triangles[k];
        append(out, "    <triangle v1=\"");
        appendUnsigned(out, t[0]);
        append(out, "\" v2=\"");
        appendUnsigned(out, t[1]);
        append(out, "\" v3=\"");
        appendUnsigned(out, t[2]);
        // Triangles from ownFaces on override the object's material. With ownFaces 100, triangles
        // 0 to 99 carry only their corners and number 100 is the first to get a pid and p1. The
        // quote that closes v3 comes from whichever text follows, the pid's or the element's end.
        if (k >= part.ownFaces) {
            append(out, "\" pid=\"");
            appendUnsigned(out, materialGroupId);
            append(out, "\" p1=\"");
            appendUnsigned(out, innerRindIndex);
        }
        append(out, "\"/>\n");
    }
    append(out, "   </triangles>\n  </mesh>\n </object>\n");
}

}  // namespace

std::vector<unsigned char> encode3mf(const PrintSolid& solid, const std::string& description)
{
    ZipArchive archive;
    beginZipEntry(archive, "[Content_Types].xml");
    append(archive.bytes, contentTypes);
    endZipEntry(archive);
    beginZipEntry(archive, "_rels/.rels");
    append(archive.bytes, packageRelationships);
    endZipEntry(archive);

    beginZipEntry(archive, "3D/3dmodel.model");
    // Another name for the archive's own vector, so it stays valid however often the bytes are
    // reallocated while the model grows.
    std::vector<unsigned char>& out = archive.bytes;
    append(out,
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<model unit=\"millimeter\" xml:lang=\"en-US\" "
           "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
           " <metadata name=\"Title\">Zorvel Peel</metadata>\n"
           " <metadata name=\"Description\">");
    append(out, escaped(description));
    append(out, "</metadata>\n <resources>\n  <basematerials id=\"" + std::to_string(materialGroupId) + "\">\n");
    for (const auto& base : baseMaterials)
        append(out, std::string("   <base name=\"") + base.name + "\" displaycolor=\"" +
                        displayColour(passMaterial(base.pass)) + "\"/>\n");
    append(out, "  </basematerials>\n");
    for (std::size_t k = 0; k < solid.parts.size(); ++k)
        appendObject(out, solid.parts[k], materialGroupId + 1 + int(k));
    append(out, " </resources>\n <build>\n");
    // Repeats the id formula of the object loop above; a change to one must be made in the other,
    // or the items would point at the wrong objects.
    for (std::size_t k = 0; k < solid.parts.size(); ++k)
        append(out, "  <item objectid=\"" + std::to_string(materialGroupId + 1 + int(k)) + "\"/>\n");
    append(out, " </build>\n</model>\n");
    // finishZip runs only once the model entry has been closed with its sizes filled in.
    if (!endZipEntry(archive) || !finishZip(archive))
        return {};
    // A member is not moved implicitly on return, so without the move the whole file would be
    // copied.
    return std::move(archive.bytes);
}

bool scenePrint3mf(std::vector<unsigned char>& bytes, std::string& error)
{
    PrintSolid solid;
    if (!buildPrintSolid(solid, defaultPrintHeightMm, error))
        return false;
    bytes = encode3mf(solid, printDescription(solid));
    // A finished archive has at least its end record, so empty bytes can only mean that encode3mf
    // gave up on the size.
    if (bytes.empty()) {
        error = "the 3MF file would be larger than 4 GiB";
        return false;
    }
    return true;
}
