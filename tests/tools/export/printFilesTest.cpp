// zorvel-peel-export's files for printing, read back: the STL as its layout
// says (facet count, normals that agree with the corners' winding), the 3MF
// through Debian's lib3mf, which unpacks the ZIP (checking each part's
// CRC-32), reads the model and holds each object to the core rules; its
// objects are the STL's parts, facet for facet and corner for corner, named
// and coloured as the viewer's materials, each closed and oriented as lib3mf
// judges it. The same keys give the same bytes. (admesh and PrusaSlicer read
// the files in printToolsTest.sh.)
#include <lib3mf/Model/COM/NMR_DLLInterfaces.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "export/zipPackage.h"
#include "exportTestSupport.h"

namespace {

using namespace exportTest;

struct StlFacet {
    V3 normal;
    std::array<V3, 3> corners;
};

// Gives an empty list when the size is wrong, so nothing is read past the end and the caller's
// facet check fails. GoogleTest's ASSERT macros need a void function, hence each EXPECT is
// followed by a plain test and return.
std::vector<StlFacet> readStl(const std::string& bytes)
{
    std::vector<StlFacet> facets;
    // An 80-byte header and a 4-byte facet count.
    EXPECT_GE(bytes.size(), 84u);
    if (bytes.size() < 84)
        return facets;
    EXPECT_EQ(bytes.compare(0, 13, "Zorvel Peel: "), 0) << bytes.substr(0, 80);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint32_t count = std::uint32_t(littleEndianInt(data + 80));
    // A facet takes 50 bytes, twelve floats and two attribute bytes: two facets make a file of
    // 184.
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t(count));
    if (bytes.size() != 84 + 50 * std::size_t(count))
        return facets;
    for (std::uint32_t f = 0; f < count; ++f) {
        const unsigned char* at = data + 84 + 50 * std::size_t(f);
        StlFacet facet{};
        for (int k = 0; k < 3; ++k) {
            facet.normal[k] = littleEndianFloat(at + 4 * k);
            // The corners follow the 12 bytes of the normal, so the z of corner 1 is at 12 + 12 +
            // 8 = 32 within the facet.
            for (int c = 0; c < 3; ++c)
                facet.corners[c][k] = littleEndianFloat(at + 12 + 12 * c + 4 * k);
        }
        // The OR is zero only when both attribute bytes are.
        EXPECT_EQ(at[48] | at[49], 0) << "attribute of facet " << f;
        facets.push_back(facet);
    }
    return facets;
}

struct Object3mf {
    std::string name;
    std::array<int, 3> colour;  // of its own material
    std::vector<V3> vertices;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    // One entry for each triangle, at the same index as in triangles.
    std::vector<std::array<int, 3>> triangleColours;
    // lib3mf's own verdict on the mesh, not worked out here.
    bool closedAndOriented = false;
};

// Turns a material group's id and an index within it into RGB. If the lookup fails the colour
// stays black, which is none of the expected colours, so the comparisons fail as well.
std::array<int, 3> baseColour(NMR::PLib3MFModel* model, DWORD group, DWORD index)
{
    NMR::PLib3MFModelBaseMaterial* materials = nullptr;
    EXPECT_EQ(NMR::lib3mf_model_getbasematerialbyid(model, group, &materials), LIB3MF_OK);
    BYTE r = 0, g = 0, b = 0, a = 0;
    if (materials) {
        EXPECT_EQ(NMR::lib3mf_basematerial_getdisplaycolor(materials, index, &r, &g, &b, &a), LIB3MF_OK);
        EXPECT_EQ(a, 255);
        // The group's handle is this function's to release; it is fetched anew at each call, once
        // for each triangle.
        NMR::lib3mf_release(materials);
    }
    return {r, g, b};
}

// The mesh objects of a 3MF file in the order of its build items.
std::vector<Object3mf> read3mf(const fs::path& path)
{
    std::vector<Object3mf> objects;
    NMR::PLib3MFModel* model = nullptr;
    NMR::PLib3MFModelReader* reader = nullptr;
    EXPECT_EQ(NMR::lib3mf_createmodel(&model), LIB3MF_OK);
    EXPECT_EQ(NMR::lib3mf_model_queryreader(model, "3mf", &reader), LIB3MF_OK);
    // Has to come before the read: strict mode makes the reader treat what would be warnings as
    // errors.
    EXPECT_EQ(NMR::lib3mf_reader_setstrictmodeactive(reader, true), LIB3MF_OK);
    EXPECT_EQ(NMR::lib3mf_reader_readfromfileutf8(reader, path.c_str()), LIB3MF_OK) << path;
    DWORD warnings = 0;
    NMR::lib3mf_reader_getwarningcount(reader, &warnings);
    EXPECT_EQ(warnings, 0u);
    NMR::PLib3MFModelBuildItemIterator* items = nullptr;
    EXPECT_EQ(NMR::lib3mf_model_getbuilditems(model, &items), LIB3MF_OK);
    BOOL more = false;
    // The iterator starts before the first item, so it is moved once before anything is fetched;
    // more turns false after the last one. A null iterator gives an empty list, which the caller's
    // count check catches.
    while (items && NMR::lib3mf_builditemiterator_movenext(items, &more) == LIB3MF_OK && more) {
        NMR::PLib3MFModelBuildItem* item = nullptr;
        NMR::lib3mf_builditemiterator_getcurrent(items, &item);
        DWORD id = 0;
        // A build item only refers to its object; the mesh is looked up in the model by this id.
        NMR::lib3mf_builditem_getobjectresourceid(item, &id);
        NMR::PLib3MFModelMeshObject* mesh = nullptr;
        EXPECT_EQ(NMR::lib3mf_model_getmeshobjectbyid(model, id, &mesh), LIB3MF_OK);
        Object3mf object;
        // Room enough for the names expected, the longest of which has 13 characters. It starts
        // out empty, so a failed call leaves an empty name.
        char name[64] = "";
        ULONG needed = 0;
        NMR::lib3mf_object_getnameutf8(mesh, name, sizeof name, &needed);
        object.name = name;
        NMR::PLib3MFDefaultPropertyHandler* defaults = nullptr;
        NMR::lib3mf_object_createdefaultpropertyhandler(mesh, &defaults);
        DWORD group = 0, index = 0;
        // The object's default material, apart from the materials of its triangles, which are read
        // further down.
        EXPECT_EQ(NMR::lib3mf_defaultpropertyhandler_getbasematerial(defaults, &group, &index), LIB3MF_OK);
        object.colour = baseColour(model, group, index);
        DWORD vertexCount = 0, triangleCount = 0;
        NMR::lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
        NMR::lib3mf_meshobject_gettrianglecount(mesh, &triangleCount);
        // The counts must be known first, as lib3mf fills arrays that the caller has sized.
        std::vector<NMR::MODELMESHVERTEX> vertices(vertexCount);
        std::vector<NMR::MODELMESHTRIANGLE> triangles(triangleCount);
        NMR::lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr);
        NMR::lib3mf_meshobject_gettriangleindices(mesh, triangles.data(), triangleCount, nullptr);
        for (const auto& v : vertices)
            object.vertices.push_back({v.m_fPosition[0], v.m_fPosition[1], v.m_fPosition[2]});
        for (const auto& t : triangles)
            object.triangles.push_back({t.m_nIndices[0], t.m_nIndices[1], t.m_nIndices[2]});
        NMR::PLib3MFPropertyHandler* properties = nullptr;
        NMR::lib3mf_meshobject_createpropertyhandler(mesh, &properties);
        // Parallel arrays: triangle t has material indices[t] of group groups[t].
        std::vector<DWORD> groups(triangleCount), indices(triangleCount);
        NMR::lib3mf_propertyhandler_getbasematerialarray(properties, groups.data(), indices.data());
        for (DWORD t = 0; t < triangleCount; ++t)
            object.triangleColours.push_back(baseColour(model, groups[t], indices[t]));
        BOOL closed = false;
        NMR::lib3mf_meshobject_ismanifoldandoriented(mesh, &closed);
        object.closedAndOriented = closed;
        objects.push_back(object);
        // Handles got in this round are released in this round; the vertices and colours have been
        // copied into object by now.
        for (NMR::PLib3MFBase* handle : {properties, defaults, mesh, item})
            NMR::lib3mf_release(handle);
    }
    // The model goes last, after the iterator and the reader made from it.
    for (NMR::PLib3MFBase* handle : {items, reader, model})
        NMR::lib3mf_release(handle);
    return objects;
}

// The viewer's diffuse colours, as bytes: the outer rind (1, 0.2, 0), the
// inner rind white, the fruit body (1, 0.23, 0).
const std::array<int, 3> outerRind{255, 51, 0}, innerRind{255, 255, 255}, fruitBody{255, 59, 0};

}  // namespace

TEST(ExportPrintFiles, StlAnd3mfHoldTheSameClosedColouredParts)
{
    // Start-up, one, eight and sixteen turns, stretched, flattened and
    // lowered, dense and coarse.
    const struct {
        const char* keys;
        // The expected objects in build order. With no keys nothing is peeled, so there is no
        // ribbon.
        std::vector<std::string> parts;
    } cases[] = {
        {"", {"rind_on_fruit", "fruit_body"}},
        {"u", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
        {"u*8", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
        {"u*16", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
        {"X*10 y*6 u*8", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
        {"y*20 u*16 m*24", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
        {"W*6 N*2 u", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
        {"w*6 u", {"peeled_ribbon", "rind_on_fruit", "fruit_body"}},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        // Names the keys in each failure message below, since the cases run in one test.
        SCOPED_TRACE(c.keys);
        const std::string keys = std::string("--keys '") + c.keys + "'";
        ToolRun run = runExport(dir.path(), keys + " --output peel.stl");
        ASSERT_EQ(run.status, 0) << run.stderrText;
        run = runExport(dir.path(), keys + " --format 3mf --output peel.3mf");
        ASSERT_EQ(run.status, 0) << run.stderrText;
        // The tool's report counts one solid per part, such as "2 closed solids" for the start-up
        // case.
        EXPECT_NE(run.stderrText.find(std::to_string(c.parts.size()) + " closed solids"), std::string::npos)
            << run.stderrText;

        const std::vector<StlFacet> stl = readStl(readFile(dir.path() / "peel.stl"));
        const std::vector<Object3mf> objects = read3mf(dir.path() / "peel.3mf");
        ASSERT_EQ(objects.size(), c.parts.size());

        // An STL has no parts, so this index runs on across the objects: if the first has 100
        // triangles, triangle 0 of the second is facet 100.
        std::size_t facet = 0;
        float highest = 0.0f;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const Object3mf& object = objects[k];
            SCOPED_TRACE(object.name);
            EXPECT_EQ(object.name, c.parts[k]);
            EXPECT_TRUE(object.closedAndOriented);
            const bool body = object.name == "fruit_body";
            EXPECT_EQ(object.colour, body ? fruitBody : outerRind);
            // Length of the leading run of triangles in the part's own colour. It equals t only
            // while the run is unbroken: for own, own, inner, own it stops at 2, and triangle 3
            // then fails because it is held to the inner rind's colour.
            std::size_t ownColour = 0;
            for (std::size_t t = 0; t < object.triangles.size(); ++t, ++facet) {
                // The outside first in the part's own colour, then (the
                // rind's) inside and cut edges in the inner rind's.
                const std::array<int, 3>& colour = object.triangleColours[t];
                if (colour == object.colour && ownColour == t)
                    ++ownColour;
                else
                    EXPECT_EQ(colour, innerRind) << t;
                // An ASSERT, because stl[facet] on the next line is not checked.
                ASSERT_LT(facet, stl.size());
                const StlFacet& f = stl[facet];
                double n[3] = {0, 0, 0};
                for (int corner = 0; corner < 3; ++corner) {
                    const V3& v = object.vertices.at(object.triangles[t][corner]);
                    // Exact equality: the 3MF's decimal text must give back the floats stored in
                    // binary in the STL.
                    EXPECT_EQ(v, f.corners[corner]) << "facet " << facet;
                    highest = std::max(highest, v[2]);
                }
                // The STL's normal agrees with the corners' winding.
                const V3 &a = f.corners[0], &b = f.corners[1], &cc = f.corners[2];
                // Widened before subtracting, so that the edges of small facets lose no digits to
                // float rounding.
                const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
                const double w[3] = {double(cc[0]) - a[0], double(cc[1]) - a[1], double(cc[2]) - a[2]};
                // The cross product of the edges a-b and a-c, which points to the side from which
                // the corners run counterclockwise.
                n[0] = u[1] * w[2] - u[2] * w[1];
                n[1] = u[2] * w[0] - u[0] * w[2];
                n[2] = u[0] * w[1] - u[1] * w[0];
                const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // A facet without area has no direction, and the division below would give no
                // usable normal.
                ASSERT_GT(length, 0.0) << "facet " << facet;
                for (int a3 = 0; a3 < 3; ++a3)
                    EXPECT_NEAR(f.normal[a3], n[a3] / length, 1e-6) << "facet " << facet;
            }
            EXPECT_EQ(ownColour > 0, true);
            // The fruit body has no inside or cut edges, so its run must cover all its triangles.
            if (body) {
                EXPECT_EQ(ownColour, object.triangles.size());
            }
        }
        // Together with the check inside the loop this means that the STL has no facets beyond
        // those of the objects.
        EXPECT_EQ(facet, stl.size());
        // Up is z here, where the glTF files have y. The top must be exactly this, with no
        // tolerance.
        EXPECT_EQ(highest, 80.0f);  // the default height
    }
}

TEST(ExportPrintFiles, SameKeysSameBytesAndTheHeightAsked)
{
    ScratchDir dir;
    for (const char* format : {"stl", "3mf"}) {
        SCOPED_TRACE(format);
        // The outputs "a" and "b" have no extension, so --format alone decides.
        const std::string args = std::string("--keys 'u*3 X*4' --height-mm 120.5 --format ") + format;
        ASSERT_EQ(runExport(dir.path(), args + " --output a").status, 0);
        ASSERT_EQ(runExport(dir.path(), args + " --output b").status, 0);
        const std::string a = readFile(dir.path() / "a");
        EXPECT_EQ(a, readFile(dir.path() / "b"));
        // The extension names the format too.
        ASSERT_EQ(runExport(dir.path(), std::string("--keys 'u*3 X*4' --height-mm 120.5 --output c.") + format).status,
                  0);
        EXPECT_EQ(a, readFile(dir.path() / (std::string("c.") + format)));
    }
    float highest = 0.0f;
    // c.stl is left from the first round of the loop; the 3MF round wrote c.3mf beside it.
    for (const StlFacet& f : readStl(readFile(dir.path() / "c.stl")))
        for (const V3& corner : f.corners)
            highest = std::max(highest, corner[2]);
    // 120.5 has an exact float value, so equality can be asked for.
    EXPECT_EQ(highest, 120.5f);
}

// The ZIP's checksum is the standard one: lib3mf would not read the
// package otherwise, and the check value of "123456789" says which.
TEST(ExportPrintFiles, CrcOfTheZipIsTheStandardOne)
{
    const unsigned char digits[] = "123456789";
    // The length is 9 and not sizeof digits, which would take in the terminating zero.
    EXPECT_EQ(crc32(digits, 9, 0), 0xCBF43926u);
    // The checksum of "1234" is the starting value for "56789" and the result is that of the
    // whole, so data can be fed in pieces.
    EXPECT_EQ(crc32(digits + 4, 5, crc32(digits, 4, 0)), 0xCBF43926u);
}
