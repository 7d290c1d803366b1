// The OBJ and its material file: two files, whatever their names lead to.
#pragma once

#include <string>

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
