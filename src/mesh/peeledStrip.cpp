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
};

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

}  // namespace

void buildPeeledStrip(BuildSteps& s)
{
    const std::int32_t k = s.turns;
    const std::int32_t d = s.slices;
    const float rx = s.rx, ry = s.ry, rz = s.rz, h = s.h;
    const float ax = rx - h, ay = ry - h, az = rz - h;  // inner semi-axes

    // Cone terms, from the cut latitude formed as a product, k * dLat.
    const float cutLat = static_cast<float>(k) * s.dLat + s.latAcc;
    const float cosCut = static_cast<float>(std::cos(cutLat));
    const float sinCut = static_cast<float>(std::sin(cutLat));
    if (cosCut == 0.0f)
        failBuild("1. Division by 0\n");
    coneSag = static_cast<float>(double(sinCut) * sinCut * ry / cosCut);
    coneBase = static_cast<float>(double(ry) * cosCut);
    Cone c{};
    c.sag = coneSag;
    c.base = coneBase;
    c.innerSag = coneSag - h;  // not the sag of a cone tangent to the inner face
    c.innerBase = static_cast<float>(double(ay) * cosCut);
    c.ringZ = static_cast<float>(double(rz) * sinCut);
    c.innerRingZ = static_cast<float>(double(az) * sinCut);
    c.sinCut = sinCut;
    const Vec3 apex{0.0f, c.sag + c.base, 0.0f};
    const Vec3 innerApex{0.0f, c.innerSag + c.innerBase, 0.0f};

    const std::int32_t seamRow = 2 * k;
    for (std::int32_t i = 1; i <= 2 * k - 1; i += 2) {
        s.lonAcc = 0.0f;
        s.spiralAcc = 0.0f;
        for (std::int32_t j = 0; j <= d; ++j) {
            const double theta = double(s.latAcc) + double(s.spiralAcc);
            const double phi = s.lonAcc;
            const float cosT = static_cast<float>(std::cos(theta));
            const float sinT = static_cast<float>(std::sin(theta));
            const float sinP = static_cast<float>(std::sin(phi));
            const float cosP = static_cast<float>(std::cos(phi));
            // The curve's point on the fruit and on the inner face.
            const Vec3 fruit{static_cast<float>(double(rx) * sinT * sinP),
                             static_cast<float>(double(ry) * cosT),
                             static_cast<float>(double(rz) * sinT * cosP)};
            const Vec3 innerFruit{static_cast<float>(double(ax) * sinT * sinP),
                                  static_cast<float>(double(ay) * cosT),
                                  static_cast<float>(double(az) * sinT * cosP)};

            // Lift onto the cone: height base + sag * (1 - sinT / sinCut), the
            // ratio read as the point's z reach over the cut ring's.
            if (c.ringZ == 0.0f)
                failBuild("6. Division by Zero\n");
            const float zReach = static_cast<float>(double(rz) * sinT);
            const float rise = static_cast<float>(c.sag - double(zReach) * c.sag / c.ringZ);
            const Vec3 cone{fruit.x, rise + c.base, fruit.z};
            // The inner cut ring is flat when rz equals the thickness; the ratio
            // then falls back to what it stands for, sinT / sinCut.
            const float innerZReach = static_cast<float>(double(az) * sinT);
            const double innerRatio = c.innerRingZ != 0.0f
                                          ? double(innerZReach) / c.innerRingZ
                                          : double(sinT) / c.sinCut;
            const float innerRise = static_cast<float>(c.innerSag - innerRatio * c.innerSag);
            const Vec3 innerCone{innerFruit.x, innerRise + c.innerBase, innerFruit.z};
            outerVerts[i][j] = cone;
            innerVerts[i][j] = innerCone;

            // Normals of the curve; the apex (row 1, column 0) points up.
            Vec3 n{0.0f, 1.0f, 0.0f};
            float length = 1.0f;
            if (!(i == 1 && j == 0)) {
                n = coneNormal(cone, s, c, "7.D by 0 \n", "8.D by 0 \n", "9.D by 0 \n");
                length = lengthOf(n.x, n.y, n.z);
            }
            if (length == 0.0f)
                failBuild("3.Divivision by Zero\n");
            const Vec3 unit{n.x / length, n.y / length, n.z / length};
            outerNormals[i][j] = unit;
            innerNormals[i][j] = negated(unit);

            // The upper edge of this turn, in row i-1.
            Vec3 edge{}, innerEdge{};
            if (i == 1 && j == 0) {
                edge = apex;
                innerEdge = innerApex;
            } else if (i == 1) {
                // Toward the apex, by the chord from the top pole on the fruit.
                const float dTop = lengthOf(fruit.x, double(fruit.y) - ry, fruit.z);
                const float dApex =
                    lengthOf(cone.x, double(cone.y) - c.sag - c.base, cone.z);
                if (dApex == 0.0f)
                    reportZero("2. Division by Zero here\n");
                edge = alongSegment(cone, apex, weightOf(dTop, dApex));

                const float dTopIn = lengthOf(innerFruit.x, double(innerFruit.y) - ay, innerFruit.z);
                const float dApexIn = lengthOf(innerCone.x,
                                               double(innerCone.y) - c.innerSag - c.innerBase,
                                               innerCone.z);
                if (dApexIn == 0.0f)
                    reportZero("92. Division by Zero here\n");
                innerEdge = alongSegment(innerCone, innerApex, weightOf(dTopIn, dApexIn));
            } else {
                // Toward curve t-1 in this column, by the chord between the two
                // curves on the fruit at this longitude.
                const float prevLat = static_cast<float>(double(s.latAcc) + s.spiralAcc - s.dLat);
                const float dSin = static_cast<float>(std::sin(double(prevLat)) - sinT);
                const float dCos = static_cast<float>(std::cos(double(prevLat)) - cosT);
                const float gap = lengthOf(static_cast<float>(double(rx) * sinP * dSin),
                                           static_cast<float>(double(ry) * dCos),
                                           static_cast<float>(double(rz) * cosP * dSin));
                const float gapIn = lengthOf(static_cast<float>(double(ax) * sinP * dSin),
                                             static_cast<float>(double(ay) * dCos),
                                             static_cast<float>(double(az) * cosP * dSin));
                const Vec3& prev = outerVerts[i - 2][j];
                const Vec3& innerPrev = innerVerts[i - 2][j];
                const float dPrev = lengthOf(double(prev.x) - cone.x, double(prev.y) - cone.y,
                                             double(prev.z) - cone.z);
                const float dPrevIn =
                    lengthOf(double(innerPrev.x) - innerCone.x, double(innerPrev.y) - innerCone.y,
                             double(innerPrev.z) - innerCone.z);
                if (dPrev == 0.0f)
                    failBuild("10.D by 0 \n");
                edge = alongSegment(cone, prev, weightOf(gap, dPrev));
                if (dPrevIn == 0.0f)
                    failBuild("10.D by 0 \n");
                innerEdge = alongSegment(innerCone, innerPrev, weightOf(gapIn, dPrevIn));
            }
            outerVerts[i - 1][j] = edge;
            innerVerts[i - 1][j] = innerEdge;

            Vec3 edgeN{0.0f, 1.0f, 0.0f};
            float edgeLength = 1.0f;
            if (!(i == 1 && j == 0)) {
                edgeN = coneNormal(edge, s, c, "11.D by 0 \n", "12.D by 0 \n", "13.D by 0 \n");
                edgeLength = lengthOf(edgeN.x, edgeN.y, edgeN.z);
            }
            if (edgeLength == 0.0f) {
                reportZero("4. Division by Zero \n");
                edgeN = {0.0f, 1.0f, 0.0f};  // keep a unit normal, pointing up the axis
                edgeLength = 1.0f;
            }
            const Vec3 edgeUnit{edgeN.x / edgeLength, edgeN.y / edgeLength, edgeN.z / edgeLength};
            outerNormals[i - 1][j] = edgeUnit;
            innerNormals[i - 1][j] = negated(edgeUnit);

            // The seam: row 2k, the upper edge of the first intact turn, is curve
            // k-1 back on the fruit; its column 0 is the ribbon's last upper-edge
            // point, so the strip runs on from the ribbon without a break.
            if (i + 1 == seamRow) {
                if (j == d) {
                    outerVerts[seamRow][0] = outerVerts[seamRow - 2][d];
                    innerVerts[seamRow][0] = innerVerts[seamRow - 2][d];
                }
                if (j >= 1) {
                    outerVerts[seamRow][j] = fruit;
                    innerVerts[seamRow][j] = innerFruit;
                }
                if (j == d) {
                    outerNormals[seamRow][0] = outerNormals[seamRow - 2][d];
                    innerNormals[seamRow][0] = negated(outerNormals[seamRow - 2][d]);
                }
                if (j >= 1) {
                    // The ellipsoid normal scaled by rx*ry*rz*sinT, as on intact turns.
                    const Vec3 m{static_cast<float>(double(rz) * ry * sinT * fruit.x / rx),
                                 static_cast<float>(double(rz) * rx * sinT * fruit.y / ry),
                                 static_cast<float>(double(rx) * ry * sinT * fruit.z / rz)};
                    const float mLength = lengthOf(m.x, m.y, m.z);
                    const Vec3 mUnit{m.x / mLength, m.y / mLength, m.z / mLength};
                    outerNormals[seamRow][j] = mUnit;
                    innerNormals[seamRow][j] = negated(mUnit);
                }
            }

            s.lonAcc += s.dLon;
            s.spiralAcc += s.dSpiral;
        }
        s.latAcc += s.dLat;
    }
}
