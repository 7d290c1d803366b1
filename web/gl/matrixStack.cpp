/*
 * Each stack is a fixed array with an index, so push and pop never allocate.
 */
#include "matrixStack.h"

Mat4& currentMatrix(MatrixStack& stack) { return stack.entries[stack.top]; }

const Mat4& currentMatrix(const MatrixStack& stack) { return stack.entries[stack.top]; }

void pushMatrix(MatrixStack& stack)
{
    if (stack.top + 1 >= matrixStackDepth)
        return;
    stack.entries[stack.top + 1] = stack.entries[stack.top];
    ++stack.top;
}

void popMatrix(MatrixStack& stack)
{
    if (stack.top > 0)
        --stack.top;
}

void multiplyCurrentMatrix(MatrixStack& stack, const Mat4& m)
{
    Mat4& current = currentMatrix(stack);
    // The product is complete before the assignment, so current can be both operand and target.
    current = multiplyMatrices(current, m);
}
