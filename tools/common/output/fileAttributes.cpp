#include "fileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The access control list is kept by the kernel as this extended attribute:
// copying it as bytes copies every entry and the mask with it.
constexpr const char* accessControlList = "system.posix_acl_access";

// Every extended attribute name of path, links followed; none where the file
// system keeps no such attributes.
bool attributeNames(const std::string& path, std::vector<std::string>& names, int& reason)
{
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = listxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP)
                return true;
            reason = errno;
            return false;
        }
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = listxattr(path.c_str(), list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {  // ERANGE: the list grew meanwhile
            reason = errno;
            return false;
        }
    }
    for (std::size_t start = 0; start < list.size();) {
        const std::string name(list.data() + start);
        names.push_back(name);
        start += name.size() + 1;
    }
    return true;
}

bool attributeValue(const std::string& path, const std::string& name, std::vector<char>& value,
                    int& reason)
{
    for (;;) {
        const ssize_t size = getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) {
            reason = errno;
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            reason = errno;
            return false;
        }
    }
}

std::string describeAttribute(const std::string& name)
{
    return name == accessControlList ? "its access control list" : "its extended attribute " + name;
}

}  // namespace

bool copyFileAttributes(const std::string& from, int to, std::string& what, int& reason)
{
    struct stat source {};
    struct stat target {};
    if (stat(from.c_str(), &source) != 0 || fstat(to, &target) != 0) {
        reason = errno;
        what = "its attributes";
        return false;
    }

    // Owner and group first: a change of owner clears the set-user-ID bits
    // and file capabilities, which the mode and the attributes then restore.
    if ((source.st_uid != target.st_uid || source.st_gid != target.st_gid) &&
        fchown(to, source.st_uid, source.st_gid) != 0) {
        reason = errno;
        what = source.st_uid != target.st_uid ? "its owner" : "its group";
        return false;
    }

    std::vector<std::string> names;
    if (!attributeNames(from, names, reason)) {
        what = "its extended attributes";
        return false;
    }
    bool hasAccessControlList = false;
    std::vector<char> value;
    for (const std::string& name : names) {
        hasAccessControlList = hasAccessControlList || name == accessControlList;
        what = describeAttribute(name);
        if (!attributeValue(from, name, value, reason))
            return false;
        if (fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            reason = errno;
            return false;
        }
    }
    // A new file in a folder with a default list got one of its own.
    if (!hasAccessControlList && fremovexattr(to, accessControlList) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        reason = errno;
        what = describeAttribute(accessControlList);
        return false;
    }

    // Last, as an access control list sets the group bits from its mask.
    if (fstat(to, &target) != 0) {
        reason = errno;
        what = "its mode";
        return false;
    }
    if ((source.st_mode & 07777) != (target.st_mode & 07777) && fchmod(to, source.st_mode & 07777) != 0) {
        reason = errno;
        what = "its mode";
        return false;
    }
    return true;
}
