/*
 * Builds and applies the matrices of the vertex path, as pure functions that share no state.
 * Rotations, frustums and normal matrices are computed in double and rounded to float at the end,
 * while products and point transforms run in float. Points go through column-major Mat4 values,
 * and normals through a row-major Mat3 derived from the modelview, so the index formulas of the
 * two differ.
 */
#include "matrix.h"

#include <cmath>

namespace {
constexpr double degreesToRadians = 3.14159265358979323846 / 180.0;
}  // namespace

Mat4 identityMatrix()
{
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
}

Mat4 multiplyMatrices(const Mat4& a, const Mat4& b)
{
    // A separate result lets a caller assign the product back over one of its operands.
    Mat4 product{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[4 * k + r] * b.m[4 * c + k];
            product.m[4 * c + r] = sum;
        }
    return product;
}

Mat4 translationMatrix(float x, float y, float z)
{
    Mat4 t = identityMatrix();
    // Elements 12 to 14 are the fourth column, which is multiplied by w: points with w = 1 move,
    // directions with w = 0 do not.
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

Mat4 rotationMatrix(float angle, float x, float y, float z)
{
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // Without this the divisions below would give NaN for a zero axis.
    if (length == 0.0)
        return identityMatrix();
    const double ux = x / length, uy = y / length, uz = z / length;
    const double radians = angle * degreesToRadians;
    // For 90 degrees about z, c = 0, s = 1 and t = 1, so the first column becomes (0, 1, 0) and x
    // turns into y.
    const double c = std::cos(radians), s = std::sin(radians), t = 1.0 - c;
    // Rodrigues' rotation about the unit axis u, written out by rows.
    const double rows[3][3] = {
        {ux * ux * t + c, ux * uy * t - uz * s, ux * uz * t + uy * s},
        {uy * ux * t + uz * s, uy * uy * t + c, uy * uz * t - ux * s},
        {uz * ux * t - uy * s, uz * uy * t + ux * s, uz * uz * t + c},
    };
    Mat4 r = identityMatrix();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[4 * col + row] = static_cast<float>(rows[row][col]);
    return r;
}

bool perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, Mat4& result)
{
    const double halfAngle = fovy / 2.0 * degreesToRadians;
    const double depth = zFar - zNear;
    const double sine = std::sin(halfAngle);
    // Each of these three is a divisor below.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0)
        return false;
    const double cotangent = std::cos(halfAngle) / sine;
    Mat4 p{};
    p.m[0] = static_cast<float>(cotangent / aspect);
    p.m[5] = static_cast<float>(cotangent);
    // With zNear = 1 and zFar = 3 this is -2 and m[14] is -3. A point at z = -1 gets clip z = -1
    // and w = 1, so depth -1; one at z = -3 gets 3 and 3, so depth 1.
    p.m[10] = static_cast<float>(-(zFar + zNear) / depth);
    // Makes w equal to -z, the distance in front of the eye.
    p.m[11] = -1.0f;
    p.m[14] = static_cast<float>(-2.0 * zNear * zFar / depth);
    result = p;
    return true;
}

Float4 transformPoint(const Mat4& matrix, const Float4& p)
{
    Float4 q{};
    for (int r = 0; r < 4; ++r)
        q[r] = matrix.m[r] * p[0] + matrix.m[4 + r] * p[1] + matrix.m[8 + r] * p[2] +
               matrix.m[12 + r] * p[3];
    return q;
}

Mat3 normalMatrix(const Mat4& modelview)
{
    // a(r, c): the upper-left block, row r and column c.
    const auto a = [&](int r, int c) { return double(modelview.m[4 * c + r]); };
    // The cofactor matrix is the determinant times the inverse transpose.
    double cofactor[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the indices cyclically gives each cofactor its sign, so no alternating factor
            // is needed.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    const double det = a(0, 0) * cofactor[0][0] + a(0, 1) * cofactor[0][1] + a(0, 2) * cofactor[0][2];
    Mat3 n{};
    if (det == 0.0)
        return n;
    // For a uniform scale by 2 the diagonal cofactors are 4 and det is 8, so normals are scaled by
    // 0.5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            n.m[3 * r + c] = static_cast<float>(cofactor[r][c] / det);
    return n;
}

Float3 transformNormal(const Mat3& matrix, const Float3& n)
{
    const auto& m = matrix.m;
    return {m[0] * n[0] + m[1] * n[1] + m[2] * n[2], m[3] * n[0] + m[4] * n[1] + m[5] * n[2],
            m[6] * n[0] + m[7] * n[1] + m[8] * n[2]};
}
