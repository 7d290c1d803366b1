// The OBJ and its material file: where the material file goes, and two
// files, whatever their names lead to.
#pragma once

#include <string>

// The name of the material file for an OBJ written to objPath: beside it,
// with the extension .mtl in place of the OBJ's (or added, when the name has
// none). Spaces and control characters (tab, newline, carriage return...)
// in the file's name become '_': "mtllib" reads a list of names separated by
// white space, on one line.
std::string materialPathFor(const std::string& objPath);

// Whether the OBJ at objPath and its material file at materialPath (see
// materialPathFor) can be written as the two files they are to be. Returns 0,
// or the tool's exit status with a one-line message in error, before any
// work, when:
//   - they are one file however they are named (a symbolic link from one
//     name to the other, hard links, a link to a name yet to be made): the
//     OBJ would overwrite its own material file (usageFailure);
//   - materialPath names something other than a regular file or a new name
//     (a FIFO, which would hold the run up until someone read it, a device,
//     a socket, a folder, a stream the program was given): a material file is
//     written only as a file of its own (runFailure).
int checkObjMaterialFile(const std::string& objPath, const std::string& materialPath, std::string& error);
