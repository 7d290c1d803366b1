// What a file is besides its contents: owner, group, permission bits, and
// its extended attributes, among them the access control list. A file that
// replaces another under its name takes these over, so that the name keeps
// the same rights for everyone as before.
#pragma once

#include <string>

// Gives the file open as `to` the owner, group, mode and extended attributes
// of the file at `from` (links followed); an access control list that `to`
// got from its folder's default and `from` lacks is removed. Returns false
// with what could not be given ("its owner", "its access control list" ...)
// and the system's reason.
bool copyFileAttributes(const std::string& from, int to, std::string& what, int& reason);
