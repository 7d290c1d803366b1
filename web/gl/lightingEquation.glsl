// GL's fixed-function lighting of one vertex, in eye space:
//
//   colour = emission + ambient(material) * ambient(model)
//          + sum over the lights that are on of
//              ambient(material) * ambient(light)
//            + max(n . L, 0) * diffuse(material) * diffuse(light)
//            + (n . L > 0 ? max(n . H, 0)^shininess : 0)
//              * specular(material) * specular(light)
//
// L is the unit vector from the vertex towards the light (the light's own
// direction for a directional light), H the unit half-way vector between L
// and the direction to the eye: (0, 0, 1) for an infinitely distant viewer,
// from the vertex to the eye's origin for a local one. The normal is used as
// given, not normalised. Red, green and blue are clamped to [0, 1]; alpha is
// the material's diffuse alpha. Spot lights and distance attenuation are not
// used: every light keeps GL's defaults for them, which leave it uniform.
//
// What does not depend on the vertex is worked out once per strip on the CPU
// (lightingState.h): the first two lines and the ambient terms as one base
// colour per side, the products of the material's and the light's colours,
// and L and H where they are the same at every vertex.
//
// This file is GLSL ES 3.00 and C++ at once. The WebGL device compiles it
// into its vertex shaders as text; lightingState.cpp includes it as code,
// with small vector types that stand for GLSL's, so that the native tests
// check the very equations the shaders run. Hence only what both languages
// read alike: no swizzles, no out parameters, no overloads.

// The unit vector along v, or v itself when it has no length.
vec3 unitOrZero(vec3 v)
{
    float lengthSquared = dot(v, v);
    return lengthSquared > 0.0 ? v * inversesqrt(lengthSquared) : v;
}

// L at a vertex, for a light at position in eye space: w = 0 for a
// direction, w = 1 for a point (a point's position is divided by its w
// beforehand).
vec3 towardsLight(vec4 position, vec3 eyePoint)
{
    return unitOrZero(vec3(position.x, position.y, position.z) - eyePoint * position.w);
}

// H, from L and the unit vector towards the eye.
vec3 halfwayVector(vec3 towards, vec3 towardsEye)
{
    return unitOrZero(towards + towardsEye);
}

// The highlight factor. x^0 is 1 for every x, 0 included, as in GL; GLSL
// leaves pow(0, 0) undefined, so shininess 0 (GL's default material) is a
// case of its own.
float highlight(float nDotL, float nDotH, float shininess)
{
    return nDotL > 0.0 ? (shininess == 0.0 ? 1.0 : pow(max(nDotH, 0.0), shininess)) : 0.0;
}

// What one light adds to the side of the surface whose normal is n: its
// diffuse and specular terms, the material's colours times the light's
// given as the products.
vec3 lightOnSide(vec3 n, vec3 towards, vec3 halfway, vec3 diffuseProduct, vec3 specularProduct,
                 float shininess)
{
    float nDotL = dot(n, towards);
    return max(nDotL, 0.0) * diffuseProduct +
           highlight(nDotL, dot(n, halfway), shininess) * specularProduct;
}

// The same for a side without any specular colour, which the highlight
// would only multiply by zero.
vec3 diffuseOnSide(vec3 n, vec3 towards, vec3 diffuseProduct)
{
    return max(dot(n, towards), 0.0) * diffuseProduct;
}

// The side's colour from its sum.
vec4 sideColour(vec3 sum, float alpha)
{
    return vec4(clamp(sum, 0.0, 1.0), alpha);
}
