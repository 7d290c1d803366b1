// Debian's tinygltf (header only), as this program uses it: it writes glTF
// from memory to memory. Without image codecs (the files carry no textures)
// and without file access of its own, it builds the same for the browser.
// Every file that includes tiny_gltf.h includes it through this header.
#pragma once

// Debian's version (2.7) still compiles its file writers, with std::ofstream,
// when TINYGLTF_NO_FS leaves <fstream> out; they are never called.
#include <fstream>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
