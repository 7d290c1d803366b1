// The viewer's picture after a run of keys, drawn through the browser's GL
// layer on the software device and written as a binary PPM file: the start-up,
// keys and frame of the desktop shot tool, with the layer in place of GL.
//
// Usage: web_gl_layer_shot KEYS WIDTH HEIGHT OUTPUT.ppm
#include <GL/glut.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sceneState.h"
#include "app/startup.h"
#include "input/keyReplay.h"
#include "input/keyText.h"
#include "mesh/peelMesh.h"
#include "render/display.h"
#include "softwareDevice.h"

// The two GLUT calls of the frame and key code: nothing to show or post.
void glutSwapBuffers() {}
void glutPostRedisplay() {}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fputs("usage: web_gl_layer_shot KEYS WIDTH HEIGHT OUTPUT.ppm\n", stderr);
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    std::vector<KeyPress> keys;
    std::string error;
    if (width < 1 || height < 1 || !parseKeySequence(argv[1], keys, error)) {
        std::fprintf(stderr, "web_gl_layer_shot: bad size or keys %s\n", error.c_str());
        return 2;
    }
    openSoftwareFrame(width, height);
    setUpLightingAndProjection(width, height);
    buildPeelMeshFromSettings();
    if (replayKeys(keys, error) != ReplayOutcome::done) {
        std::fprintf(stderr, "web_gl_layer_shot: %s\n", error.c_str());
        return 2;
    }
    display();

    const std::vector<std::uint8_t> rgb = softwareFrameRgb();
    FILE* file = std::fopen(argv[4], "wb");
    if (!file || std::fprintf(file, "P6\n%d %d\n255\n", width, height) < 0 ||
        std::fwrite(rgb.data(), 1, rgb.size(), file) != rgb.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "web_gl_layer_shot: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
