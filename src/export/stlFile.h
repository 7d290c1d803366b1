// The printable solid as one binary STL file: every part's facets, part after
// part, with no colour (STL has none that readers agree on).
//
//   80 bytes   "Zorvel Peel" and the title, padded with spaces
//   4 bytes    the number of facets
//   50 bytes   per facet: its unit normal, its three corners counter-clockwise
//              seen from outside (twelve floats), a zero attribute word
//
// Little-endian, in millimetres, z up. The same solid gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "export/printSolid.h"

std::vector<unsigned char> encodeStl(const PrintSolid& solid, const std::string& title);
