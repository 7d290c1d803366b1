// The peeled turns of the rind, standing on the cone that touches the fruit
// along the cut ring, the parallel at latitude thetaK = k*dLat where peeling
// stopped. The cone's axis is y and its apex A lies at ry / cos(thetaK).
//
//   row 0          upper edge of turn 0, from the apex down
//   row 2t+1       curve t of the spiral, lifted vertically onto the cone
//   row 2t         upper edge of turn t, placed from curve t toward curve t-1
//   row 2k         seam: curve k-1 back on the fruit, the upper edge of turn k
//
// Every lifted vertex keeps the x and z it had on the fruit. Each upper edge
// lies on the line from the turn's own cone vertex toward the previous curve's
// (toward the apex for turn 0) at the distance the two curves had on the fruit,
// so every turn keeps its width, and gaps open between turns on the steeper
// cone. The inner face is built the same way on a second, inner cone.
//
// Values are rounded to single precision where they are formed; divisors that
// a degenerate shape can make zero are tested first, with a numbered message.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/sceneState.h"
#include "mesh/buildPhases.h"
#include "mesh/peelMesh.h"

namespace {

[[noreturn]] void failBuild(const char* message)
{
    std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(1);
}

void reportZero(const char* message)
{
    std::fputs(message, stdout);
}

float lengthOf(double x, double y, double z)
{
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

Vec3 negated(const Vec3& v)
{
    return {-v.x, -v.y, -v.z};
}

// The cone terms of one build.
struct Cone {
    float sag, base;            // outer apex height above the cut ring, cut ring height
    float innerSag, innerBase;  // the same for the inner cone
    float ringZ, innerRingZ;    // z semi-axes of the outer and inner cut rings
    float sinCut;               // sin(thetaK)
    Vec3 apex, innerApex;
};

// One column of the curve being lifted: its angles and its points on the fruit
// (outer face) and on the inner face.
struct Column {
    float cosT, sinT, sinP, cosP;
    Vec3 fruit, innerFruit;
};

// The cone tangent to the fruit along the cut ring at thetaK = k * dLat, the
// angle formed as a product; leaves coneSag and coneBase in the scene state.
Cone makeCone(const BuildSteps& s)
{
    const float cutLat = static_cast<float>(s.turns) * s.dLat + s.latAcc;
    const float cosCut = static_cast<float>(std::cos(cutLat));
    const float sinCut = static_cast<float>(std::sin(cutLat));
    if (cosCut == 0.0f)
        failBuild("1. Division by 0\n");
    coneSag = static_cast<float>(double(sinCut) * sinCut * s.ry / cosCut);
    coneBase = static_cast<float>(double(s.ry) * cosCut);
    Cone c{};
    c.sag = coneSag;
    c.base = coneBase;
    c.innerSag = coneSag - s.h;  // not the sag of a cone tangent to the inner face
    c.innerBase = static_cast<float>(double(s.ry - s.h) * cosCut);
    c.ringZ = static_cast<float>(double(s.rz) * sinCut);
    c.innerRingZ = static_cast<float>(double(s.rz - s.h) * sinCut);
    c.sinCut = sinCut;
    c.apex = {0.0f, c.sag + c.base, 0.0f};
    c.innerApex = {0.0f, c.innerSag + c.innerBase, 0.0f};
    return c;
}

Column columnAt(const BuildSteps& s)
{
    const double theta = double(s.latAcc) + double(s.spiralAcc);
    const double phi = s.lonAcc;
    Column col{};
    col.cosT = static_cast<float>(std::cos(theta));
    col.sinT = static_cast<float>(std::sin(theta));
    col.sinP = static_cast<float>(std::sin(phi));
    col.cosP = static_cast<float>(std::cos(phi));
    const float ax = s.rx - s.h, ay = s.ry - s.h, az = s.rz - s.h;
    col.fruit = {static_cast<float>(double(s.rx) * col.sinT * col.sinP),
                 static_cast<float>(double(s.ry) * col.cosT),
                 static_cast<float>(double(s.rz) * col.sinT * col.cosP)};
    col.innerFruit = {static_cast<float>(double(ax) * col.sinT * col.sinP),
                      static_cast<float>(double(ay) * col.cosT),
                      static_cast<float>(double(az) * col.sinT * col.cosP)};
    return col;
}

// Lifts the column vertically onto the cone, to the height
// base + sag * (1 - sinT / sinCut), the ratio read as the point's z reach over
// the cut ring's. Returns the outer vertex; the inner one goes to innerCone.
Vec3 liftOntoCones(const BuildSteps& s, const Cone& c, const Column& col, Vec3& innerCone)
{
    if (c.ringZ == 0.0f)
        failBuild("6. Division by Zero\n");
    const float zReach = static_cast<float>(double(s.rz) * col.sinT);
    const float rise = static_cast<float>(c.sag - double(zReach) * c.sag / c.ringZ);
    // The inner cut ring is flat when rz equals the thickness; the ratio then
    // falls back to what it stands for, sinT / sinCut.
    const float innerZReach = static_cast<float>(double(s.rz - s.h) * col.sinT);
    const double innerRatio = c.innerRingZ != 0.0f ? double(innerZReach) / c.innerRingZ
                                                   : double(col.sinT) / c.sinCut;
    const float innerRise = static_cast<float>(c.innerSag - innerRatio * c.innerSag);
    innerCone = {col.innerFruit.x, innerRise + c.innerBase, col.innerFruit.z};
    return {col.fruit.x, rise + c.base, col.fruit.z};
}

// The lighting normal of a cone point p, N = (x rz/rx, (sag - y) rx rz / sag^2,
// z rx/rz). It takes y as the full height of the point and leaves out the
// factor sin^2(thetaK), so it is not the cone's true normal: on a shallow cone
// it points nearly straight down, which is the look this viewer has.
// The three divisor tests carry the messages of their place in the build.
Vec3 coneNormal(const Vec3& p, const BuildSteps& s, const Cone& c,
                const char* rxZero, const char* sagZero, const char* rzZero)
{
    if (s.rx == 0.0f)
        failBuild(rxZero);
    const float nx = static_cast<float>(double(p.x) * s.rz / s.rx);
    const float sagSquared = c.sag * c.sag;
    if (sagSquared == 0.0f)
        failBuild(sagZero);
    const float ny = static_cast<float>((double(c.sag) - p.y) * s.rx * s.rz / sagSquared);
    if (s.rz == 0.0f)
        failBuild(rzZero);
    const float nz = static_cast<float>(double(p.z) * s.rx / s.rz);
    return {nx, ny, nz};
}

// Stores n / length as the outer normal and its negation as the inner one.
void storeNormals(std::int32_t row, std::int32_t column, const Vec3& n, float length)
{
    const Vec3 unit{n.x / length, n.y / length, n.z / length};
    outerNormals[row][column] = unit;
    innerNormals[row][column] = negated(unit);
}

// Point on the segment from `from` toward `to` at weight w (0 stays on `from`).
// The weight is used as computed: on the inner face it may exceed 1.
Vec3 alongSegment(const Vec3& from, const Vec3& to, float w)
{
    return {static_cast<float>(double(w) * to.x + (1.0 - w) * from.x),
            static_cast<float>(double(w) * to.y + (1.0 - w) * from.y),
            static_cast<float>(double(w) * to.z + (1.0 - w) * from.z)};
}

// dividend / divisor as a weight; a zero divisor, already reported, gives 0 so
// that the point stays on its cone vertex.
float weightOf(float dividend, float divisor)
{
    return divisor == 0.0f ? 0.0f : static_cast<float>(double(dividend) / divisor);
}

// Upper edge of turn 0: from the cone vertex toward the apex, by the chord on
// the fruit from the top pole. Returns the outer point, the inner one in innerEdge.
Vec3 edgeTowardApex(const BuildSteps& s, const Cone& c, const Column& col, const Vec3& cone,
                    const Vec3& innerCone, Vec3& innerEdge)
{
    const float dTop = lengthOf(col.fruit.x, double(col.fruit.y) - s.ry, col.fruit.z);
    const float dApex = lengthOf(cone.x, double(cone.y) - c.sag - c.base, cone.z);
    if (dApex == 0.0f)
        reportZero("2. Division by Zero here\n");
    const Vec3 edge = alongSegment(cone, c.apex, weightOf(dTop, dApex));

    const float dTopIn =
        lengthOf(col.innerFruit.x, double(col.innerFruit.y) - (s.ry - s.h), col.innerFruit.z);
    const float dApexIn =
        lengthOf(innerCone.x, double(innerCone.y) - c.innerSag - c.innerBase, innerCone.z);
    if (dApexIn == 0.0f)
        reportZero("92. Division by Zero here\n");
    innerEdge = alongSegment(innerCone, c.innerApex, weightOf(dTopIn, dApexIn));
    return edge;
}

// Upper edge of turn t >= 1, in row i-1: from the cone vertex toward curve t-1's
// in this column (row i-2), by the chord between the two curves on the fruit
// at this longitude.
Vec3 edgeTowardPreviousCurve(const BuildSteps& s, const Column& col, std::int32_t i,
                             std::int32_t j, const Vec3& cone, const Vec3& innerCone,
                             Vec3& innerEdge)
{
    const float ax = s.rx - s.h, ay = s.ry - s.h, az = s.rz - s.h;
    const float prevLat = static_cast<float>(double(s.latAcc) + s.spiralAcc - s.dLat);
    const float dSin = static_cast<float>(std::sin(double(prevLat)) - col.sinT);
    const float dCos = static_cast<float>(std::cos(double(prevLat)) - col.cosT);
    const float gap = lengthOf(static_cast<float>(double(s.rx) * col.sinP * dSin),
                               static_cast<float>(double(s.ry) * dCos),
                               static_cast<float>(double(s.rz) * col.cosP * dSin));
    const float gapIn = lengthOf(static_cast<float>(double(ax) * col.sinP * dSin),
                                 static_cast<float>(double(ay) * dCos),
                                 static_cast<float>(double(az) * col.cosP * dSin));
    const Vec3& prev = outerVerts[i - 2][j];
    const Vec3& innerPrev = innerVerts[i - 2][j];
    const float dPrev =
        lengthOf(double(prev.x) - cone.x, double(prev.y) - cone.y, double(prev.z) - cone.z);
    const float dPrevIn = lengthOf(double(innerPrev.x) - innerCone.x,
                                   double(innerPrev.y) - innerCone.y,
                                   double(innerPrev.z) - innerCone.z);
    if (dPrev == 0.0f)
        failBuild("10.D by 0 \n");
    const Vec3 edge = alongSegment(cone, prev, weightOf(gap, dPrev));
    if (dPrevIn == 0.0f)
        failBuild("10.D by 0 \n");
    innerEdge = alongSegment(innerCone, innerPrev, weightOf(gapIn, dPrevIn));
    return edge;
}

// The seam row 2k, the upper edge of the first intact turn, is curve k-1 back
// on the fruit; its column 0 is the ribbon's last upper-edge point, copied once
// column d is built, so the strip runs on from the ribbon without a break.
void writeSeamColumn(const BuildSteps& s, const Column& col, std::int32_t seamRow, std::int32_t j)
{
    const std::int32_t d = s.slices;
    if (j == d) {
        outerVerts[seamRow][0] = outerVerts[seamRow - 2][d];
        innerVerts[seamRow][0] = innerVerts[seamRow - 2][d];
    }
    if (j >= 1) {
        outerVerts[seamRow][j] = col.fruit;
        innerVerts[seamRow][j] = col.innerFruit;
    }
    if (j == d) {
        outerNormals[seamRow][0] = outerNormals[seamRow - 2][d];
        innerNormals[seamRow][0] = negated(outerNormals[seamRow - 2][d]);
    }
    if (j >= 1) {
        // The ellipsoid normal scaled by rx*ry*rz*sinT, as on intact turns.
        const Vec3& f = col.fruit;
        const Vec3 m{static_cast<float>(double(s.rz) * s.ry * col.sinT * f.x / s.rx),
                     static_cast<float>(double(s.rz) * s.rx * col.sinT * f.y / s.ry),
                     static_cast<float>(double(s.rx) * s.ry * col.sinT * f.z / s.rz)};
        storeNormals(seamRow, j, m, lengthOf(m.x, m.y, m.z));
    }
}

}  // namespace

void buildPeeledStrip(BuildSteps& s)
{
    const Cone c = makeCone(s);
    const std::int32_t seamRow = 2 * s.turns;
    for (std::int32_t i = 1; i <= 2 * s.turns - 1; i += 2) {
        s.lonAcc = 0.0f;
        s.spiralAcc = 0.0f;
        for (std::int32_t j = 0; j <= s.slices; ++j) {
            const bool apexColumn = i == 1 && j == 0;  // the spiral's start, on the axis
            const Column col = columnAt(s);

            // Curve t on the cones, in row i; the apex points straight up.
            Vec3 innerCone{};
            const Vec3 cone = liftOntoCones(s, c, col, innerCone);
            outerVerts[i][j] = cone;
            innerVerts[i][j] = innerCone;
            Vec3 n{0.0f, 1.0f, 0.0f};
            float length = 1.0f;
            if (!apexColumn) {
                n = coneNormal(cone, s, c, "7.D by 0 \n", "8.D by 0 \n", "9.D by 0 \n");
                length = lengthOf(n.x, n.y, n.z);
            }
            if (length == 0.0f)
                failBuild("3.Divivision by Zero\n");
            storeNormals(i, j, n, length);

            // The upper edge of turn t, in row i-1.
            Vec3 edge = c.apex, innerEdge = c.innerApex;
            if (i == 1 && !apexColumn)
                edge = edgeTowardApex(s, c, col, cone, innerCone, innerEdge);
            else if (i > 1)
                edge = edgeTowardPreviousCurve(s, col, i, j, cone, innerCone, innerEdge);
            outerVerts[i - 1][j] = edge;
            innerVerts[i - 1][j] = innerEdge;
            Vec3 edgeN{0.0f, 1.0f, 0.0f};
            float edgeLength = 1.0f;
            if (!apexColumn) {
                edgeN = coneNormal(edge, s, c, "11.D by 0 \n", "12.D by 0 \n", "13.D by 0 \n");
                edgeLength = lengthOf(edgeN.x, edgeN.y, edgeN.z);
            }
            if (edgeLength == 0.0f) {
                reportZero("4. Division by Zero \n");
                edgeN = {0.0f, 1.0f, 0.0f};  // keep a unit normal, pointing up the axis
                edgeLength = 1.0f;
            }
            storeNormals(i - 1, j, edgeN, edgeLength);

            if (i + 1 == seamRow)
                writeSeamColumn(s, col, seamRow, j);

            s.lonAcc += s.dLon;
            s.spiralAcc += s.dSpiral;
        }
        s.latAcc += s.dLat;
    }
}
