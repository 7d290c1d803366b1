// 4x4 matrices as fixed-function GL keeps them, and the transforms the viewer
// builds them from: translation, rotation about an axis, perspective.
#pragma once

#include <array>

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

// Column-major, as GL stores them: row r of column c is m[4 * c + r].
struct Mat4 {
    std::array<float, 16> m;
};

// The 3x3 matrix that turns normals into eye space: the inverse transpose of
// the modelview's upper-left 3x3 block. Row-major: row r, column c is m[3 * r + c].
struct Mat3 {
    std::array<float, 9> m;
};

Mat4 identityMatrix();

// a * b: applied to a vector, b acts first. GL multiplies the current matrix
// on the right, so the transform named last acts on a vertex first.
Mat4 multiplyMatrices(const Mat4& a, const Mat4& b);

Mat4 translationMatrix(float x, float y, float z);

// Counter-clockwise by angle degrees about the axis (x, y, z) when looking
// down the axis towards the origin; the axis need not be of unit length. A
// zero axis gives the identity.
Mat4 rotationMatrix(float angle, float x, float y, float z);

// The perspective frustum: vertical field of view in degrees, width over
// height, near and far distances. Like GLU, refuses (returns false, result
// untouched) an aspect of 0, equal near and far, or a field of view whose
// half has no sine.
bool perspectiveMatrix(double fovy, double aspect, double zNear, double zFar, Mat4& result);

// The matrix times the homogeneous column vector p.
Float4 transformPoint(const Mat4& matrix, const Float4& p);

// Inverse transpose of the upper-left 3x3 block; the zero matrix when that
// block is singular (a normal then has no direction, and GL gives it none).
Mat3 normalMatrix(const Mat4& modelview);

Float3 transformNormal(const Mat3& matrix, const Float3& n);
