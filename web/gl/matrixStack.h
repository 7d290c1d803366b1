// A matrix stack as GL keeps one per matrix mode: the top is the current
// matrix; push copies it, pop returns to the one below.
#pragma once

#include <array>
#include <cstdint>

#include "matrix.h"

// GL's own depth for the modelview stack; the projection stack gets the same.
constexpr std::int32_t matrixStackDepth = 32;

struct MatrixStack {
    std::array<Mat4, matrixStackDepth> entries{identityMatrix()};
    std::int32_t top = 0;  // index of the current matrix
};

Mat4& currentMatrix(MatrixStack& stack);
const Mat4& currentMatrix(const MatrixStack& stack);

// Like GL, a push onto a full stack and a pop of the last matrix are refused
// and change nothing (GL would record a stack overflow or underflow error).
void pushMatrix(MatrixStack& stack);
void popMatrix(MatrixStack& stack);

// current = current * m: m acts on vertices before what is already there.
void multiplyCurrentMatrix(MatrixStack& stack, const Mat4& m);
