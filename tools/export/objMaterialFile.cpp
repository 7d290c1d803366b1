/*
 * Derives the material file's path from the OBJ's, and checks before any output that the two can
 * be separate files. The check first compares what both paths lead to, then tests the material
 * path alone, as an output target and as something other than a stream. The first failure sets the
 * message and the exit status.
 */
#include "objMaterialFile.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "commandLine.h"
#include "outputFile.h"
#include "outputTarget.h"

namespace {

// What a path leads to: the file it names (device and inode), or for a name
// yet to be made, where links and the folder's own links take it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    // Filled only when exists is false; device and inode count only when it is true.
    std::string resolved;
};

FileIdentity identityOf(const std::string& path)
{
    FileIdentity identity;
    struct stat status {};
    // stat follows symbolic links, so a link and its target, or two hard links, give the same
    // device and inode.
    if (stat(path.c_str(), &status) == 0) {
        identity.exists = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        return identity;
    }
    int reason = 0;
    std::string end = path;
    followLinks(path, end, reason);
    char* folder = realpath(directoryOf(end).c_str(), nullptr);
    // Resolving the folder makes two spellings of one new name compare equal. If realpath fails,
    // the name is compared as it stands.
    identity.resolved = folder != nullptr ? std::string(folder) + "/" + baseNameOf(end) : end;
    std::free(folder);
    return identity;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b)
{
    if (a.exists != b.exists)
        return false;
    return a.exists ? a.device == b.device && a.inode == b.inode : a.resolved == b.resolved;
}

// The kind of thing at a path that is neither a regular file nor a folder.
const char* kindOf(const std::string& path)
{
    struct stat status {};
    if (namedDescriptor(path) >= 0 || stat(path.c_str(), &status) != 0)
        return "a stream the program was given";
    if (S_ISFIFO(status.st_mode))
        return "a FIFO";
    if (S_ISSOCK(status.st_mode))
        return "a socket";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "a device";
    return "not a regular file";
}

}  // namespace

std::string materialPathFor(const std::string& objPath)
{
    const std::size_t slash = objPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = objPath.substr(nameStart);
    // Searched in the name alone, so a dot in a folder does not count: "a.b/my peel.v2.obj" gives
    // "a.b/my_peel.v2.mtl", and "a.b/peel" gives "a.b/peel.mtl".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    for (char& c : name)
        if (c == ' ' || std::iscntrl(static_cast<unsigned char>(c)))
            c = '_';
    return objPath.substr(0, nameStart) + name + ".mtl";
}

int checkObjMaterialFile(const std::string& objPath, const std::string& materialPath, std::string& error)
{
    // An OBJ itself named "peel.mtl" is caught here, since its material path comes out identical.
    if (sameFile(identityOf(objPath), identityOf(materialPath))) {
        error = "the OBJ '" + objPath + "' would be its own material file '" + materialPath +
                "': give it another name";
        return usageFailure;
    }
    if (!checkOutputTarget(materialPath, error))
        return runFailure;
    if (isStreamOutput(materialPath)) {
        error = "cannot write " + outputName(materialPath) + ": it is " + kindOf(materialPath) +
                ", and a material file is written only as a regular file or a new name";
        return runFailure;
    }
    return 0;
}
