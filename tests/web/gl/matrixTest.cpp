// Matrices of the browser's GL layer against closed-form results.
#include <gtest/gtest.h>

#include <cmath>

#include "matrix.h"
#include "matrixStack.h"

namespace {

void expectPoint(const Float4& actual, const Float4& expected)
{
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], 1e-6) << "component " << k;
}

struct RotationCase {
    float angle, axisX, axisY, axisZ;
    Float4 point, expected;
};

// Counter-clockwise seen from the tip of the axis; the axis need not be unit.
TEST(WebGlMatrix, RotationTurnsPointsAboutTheAxis)
{
    const RotationCase cases[] = {
        {90.0f, 0, 0, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {90.0f, 1, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {90.0f, 0, 3, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},
        {-90.0f, 0, 1, 0, {1, 0, 0, 1}, {0, 0, 1, 1}},
        // A third of a turn about the diagonal cycles the axes x -> y -> z.
        {120.0f, 1, 1, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {120.0f, 2, 2, 2, {0, 0, 5, 1}, {5, 0, 0, 1}},
        // A direction (w = 0) turns the same way.
        {180.0f, 0, 0, 1, {1, 2, 3, 0}, {-1, -2, 3, 0}},
        // No axis, no rotation.
        {45.0f, 0, 0, 0, {1, 2, 3, 1}, {1, 2, 3, 1}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees about (" << c.axisX << ", " << c.axisY
                                        << ", " << c.axisZ << ")");
        expectPoint(transformPoint(rotationMatrix(c.angle, c.axisX, c.axisY, c.axisZ), c.point), c.expected);
    }
}

// GL multiplies on the right: translate then rotate turns the point first.
TEST(WebGlMatrix, LaterTransformActsFirst)
{
    MatrixStack stack;
    multiplyCurrentMatrix(stack, translationMatrix(0, 0, -9));
    multiplyCurrentMatrix(stack, rotationMatrix(90, 0, 1, 0));
    expectPoint(transformPoint(currentMatrix(stack), {1, 0, 0, 1}), {0, 0, -10, 1});
    // Directions are not moved.
    expectPoint(transformPoint(currentMatrix(stack), {1, 0, 0, 0}), {0, 0, -1, 0});
}

// 60 degrees, aspect 2, near 1, far 30: cot 30 = sqrt(3).
TEST(WebGlMatrix, PerspectiveIsTheFrustumOfGlu)
{
    Mat4 p = identityMatrix();
    ASSERT_TRUE(perspectiveMatrix(60.0, 2.0, 1.0, 30.0, p));
    const double f = std::sqrt(3.0);
    const double expected[16] = {f / 2, 0, 0, 0, 0, f, 0, 0, 0, 0, -31.0 / 29.0, -1, 0, 0, -60.0 / 29.0, 0};
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(p.m[k], expected[k], 1e-6) << "element " << k;
    // The near plane maps to depth -1, the far plane to +1.
    const Float4 nearPoint = transformPoint(p, {0, 0, -1, 1}), farPoint = transformPoint(p, {0, 0, -30, 1});
    EXPECT_NEAR(nearPoint[2] / nearPoint[3], -1.0, 1e-6);
    EXPECT_NEAR(farPoint[2] / farPoint[3], 1.0, 1e-6);
}

TEST(WebGlMatrix, PerspectiveRefusesWhatGluRefuses)
{
    const Mat4 untouched = translationMatrix(1, 2, 3);
    for (const auto& args : {std::array<double, 4>{60, 0, 1, 30}, std::array<double, 4>{60, 1, 5, 5},
                             std::array<double, 4>{0, 1, 1, 30}}) {
        Mat4 p = untouched;
        EXPECT_FALSE(perspectiveMatrix(args[0], args[1], args[2], args[3], p));
        EXPECT_EQ(p.m, untouched.m);
    }
}

// Normals go through the inverse transpose: unchanged by translation, turned
// with a rotation, and a stretched axis shrinks them along it.
TEST(WebGlMatrix, NormalMatrixIsTheInverseTranspose)
{
    const Mat4 rotateAndMove = multiplyMatrices(translationMatrix(4, 5, 6), rotationMatrix(90, 0, 0, 1));
    const Float3 turned = transformNormal(normalMatrix(rotateAndMove), {1, 0, 0});
    EXPECT_NEAR(turned[0], 0.0f, 1e-6);
    EXPECT_NEAR(turned[1], 1.0f, 1e-6);
    EXPECT_NEAR(turned[2], 0.0f, 1e-6);

    // x' = 2x + y: the plane x = 0, spanned by (0, 1, 0) and (0, 0, 1),
    // becomes the plane spanned by (1, 1, 0) and (0, 0, 1), whose normal is
    // along (1, -1, 0); the inverse transpose gives it as (0.5, -0.5, 0).
    Mat4 stretch = identityMatrix();
    stretch.m[0] = 2.0f;
    stretch.m[4] = 1.0f;
    const Float3 n = transformNormal(normalMatrix(stretch), {1, 0, 0});
    EXPECT_NEAR(n[0], 0.5f, 1e-6);
    EXPECT_NEAR(n[1], -0.5f, 1e-6);
    EXPECT_NEAR(n[2], 0.0f, 1e-6);
}

TEST(WebGlMatrixStack, PushSavesAndPopRestores)
{
    MatrixStack stack;
    multiplyCurrentMatrix(stack, translationMatrix(1, 0, 0));
    pushMatrix(stack);
    EXPECT_EQ(currentMatrix(stack).m, translationMatrix(1, 0, 0).m) << "push copies the top";
    multiplyCurrentMatrix(stack, translationMatrix(0, 2, 0));
    EXPECT_EQ(currentMatrix(stack).m, translationMatrix(1, 2, 0).m);
    popMatrix(stack);
    EXPECT_EQ(currentMatrix(stack).m, translationMatrix(1, 0, 0).m);
    popMatrix(stack);  // the last matrix stays
    EXPECT_EQ(stack.top, 0);
    EXPECT_EQ(currentMatrix(stack).m, translationMatrix(1, 0, 0).m);
}

TEST(WebGlMatrixStack, PushOntoAFullStackIsRefused)
{
    MatrixStack stack;
    for (int k = 1; k < matrixStackDepth; ++k)
        pushMatrix(stack);
    EXPECT_EQ(stack.top, matrixStackDepth - 1);
    multiplyCurrentMatrix(stack, translationMatrix(1, 0, 0));
    pushMatrix(stack);
    EXPECT_EQ(stack.top, matrixStackDepth - 1);
    EXPECT_EQ(currentMatrix(stack).m, translationMatrix(1, 0, 0).m);
    popMatrix(stack);
    EXPECT_EQ(currentMatrix(stack).m, identityMatrix().m);
}

}  // namespace
