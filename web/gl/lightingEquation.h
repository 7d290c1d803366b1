// GL's per-vertex lighting, written once in the part of GLSL ES 3.00 that is
// also C++: the WebGL device compiles it into its vertex shader as text
// (lightingEquationText), and the native code instantiates it inside
// LightingUniforms (vertexLighting.cpp), whose members stand for the
// shader's uniforms. The tests of the CPU side therefore test the shader's
// own equations.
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
// the material's diffuse alpha. x^0 is 1 for every x, 0 included, as in GL
// (GLSL leaves pow(0, 0) undefined, so the shininess 0 of GL's default
// material is a case of its own). Spot lights and distance attenuation are
// not used: every light keeps GL's defaults for them, which leave it uniform.
//
// The uniforms the code reads, in both languages:
//   lightCount                   the lights that are on, packed first
//   lightPosition[8]             in eye space, w = 0 for a direction
//   lightAmbient[8], lightDiffuse[8], lightSpecular[8]
//   materialAmbient[2] ... materialEmission[2], materialShininess[2]
//                                index 0 the front, 1 the back
//   lightModelAmbient, localViewer
//
// Inside the macro only /* */ comments: a // comment would run on to the
// end of the whole macro.
#pragma once

#define WEB_GL_LIGHTING_EQUATION(emit) emit(                                               \
    /* The unit vector along v, or v itself when it has no length. */                      \
    vec3 unitOrZero(vec3 v) {                                                              \
        float lengthSquared = dot(v, v);                                                   \
        if (lengthSquared == 0.0)                                                          \
            return v;                                                                      \
        return v / sqrt(lengthSquared);                                                    \
    }                                                                                      \
                                                                                           \
    vec3 towardsLight(int light, vec3 eyePoint) {                                          \
        vec4 p = lightPosition[light];                                                     \
        if (p.w == 0.0)                                                                    \
            return unitOrZero(vec3(p.x, p.y, p.z));                                        \
        return unitOrZero(vec3(p.x / p.w - eyePoint.x, p.y / p.w - eyePoint.y,             \
                               p.z / p.w - eyePoint.z));                                   \
    }                                                                                      \
                                                                                           \
    float specularFactor(float nDotH, float shininess) {                                   \
        if (shininess == 0.0)                                                              \
            return 1.0;                                                                    \
        if (nDotH <= 0.0)                                                                  \
            return 0.0;                                                                    \
        return pow(nDotH, shininess);                                                      \
    }                                                                                      \
                                                                                           \
    /* The colour of a vertex at eyePoint with the eye-space normal n, lit with */         \
    /* the material of side 0 (front) or 1 (back: pass the reversed normal). */            \
    vec4 litColour(vec3 eyePoint, vec3 n, int side) {                                      \
        vec3 ambient = vec3(materialAmbient[side].x, materialAmbient[side].y,              \
                            materialAmbient[side].z);                                      \
        vec3 diffuse = vec3(materialDiffuse[side].x, materialDiffuse[side].y,              \
                            materialDiffuse[side].z);                                      \
        vec3 specular = vec3(materialSpecular[side].x, materialSpecular[side].y,           \
                             materialSpecular[side].z);                                    \
        vec3 colour = vec3(materialEmission[side].x, materialEmission[side].y,             \
                           materialEmission[side].z)                                       \
                    + ambient * vec3(lightModelAmbient.x, lightModelAmbient.y,             \
                                     lightModelAmbient.z);                                 \
        vec3 towardsEye = localViewer ? unitOrZero(-eyePoint) : vec3(0.0, 0.0, 1.0);       \
        for (int i = 0; i < lightCount; ++i) {                                             \
            vec3 l = towardsLight(i, eyePoint);                                            \
            float nDotL = dot(n, l);                                                       \
            float diffuseFactor = 0.0;                                                     \
            float highlight = 0.0;                                                         \
            if (nDotL > 0.0) {                                                             \
                diffuseFactor = nDotL;                                                     \
                vec3 h = unitOrZero(l + towardsEye);                                       \
                highlight = specularFactor(max(dot(n, h), 0.0), materialShininess[side]);  \
            }                                                                              \
            colour += ambient * vec3(lightAmbient[i].x, lightAmbient[i].y,                 \
                                     lightAmbient[i].z)                                    \
                    + diffuseFactor * diffuse * vec3(lightDiffuse[i].x, lightDiffuse[i].y, \
                                                     lightDiffuse[i].z)                    \
                    + highlight * specular * vec3(lightSpecular[i].x, lightSpecular[i].y,  \
                                                  lightSpecular[i].z);                     \
        }                                                                                  \
        return vec4(clamp(colour, 0.0, 1.0), clamp(materialDiffuse[side].w, 0.0, 1.0));    \
    })

#define WEB_GL_LIGHTING_AS_CODE(...) __VA_ARGS__
#define WEB_GL_LIGHTING_AS_TEXT(...) #__VA_ARGS__

// The equation as GLSL text, for the shader.
constexpr const char* lightingEquationText = WEB_GL_LIGHTING_EQUATION(WEB_GL_LIGHTING_AS_TEXT);

// The most lights GL has, and so the shader's arrays.
constexpr int lightLimit = 8;
