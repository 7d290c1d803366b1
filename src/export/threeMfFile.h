// The printable solid as a 3MF file (the 3D Manufacturing Format's core
// model), made in memory so that the export tool and the page give the same
// file: a ZIP package (export/zipPackage.h) of
//
//   [Content_Types].xml   the types of the parts
//   _rels/.rels           the package's start part: the model
//   3D/3dmodel.model      the model, in millimetres
//
// The model holds one base-material group with the viewer's three materials
// (outer_rind, inner_rind, fruit_body), each with its diffuse colour as its
// display colour, and one object per part of the solid, named as the part,
// with its own material (the rind's parts the outer rind's, the fruit body
// its own); the facets of the rind's inside and cut edges carry the inner
// rind's. One build item per object, at the place the solid gives it.
// Numbers are the shortest decimals that read back as the same floats; the
// same solid gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "export/printSolid.h"

// The file, or an empty one when a part of it would pass the 4 GiB a ZIP
// without its 64-bit extension can hold. description goes into the model's
// metadata.
std::vector<unsigned char> encode3mf(const PrintSolid& solid, const std::string& description);

// The current scene's solid, defaultPrintHeightMm tall, as a 3MF file: built
// and encoded as the export tool does it with its default height. False, with
// a one-line reason in error, when there is no printable solid (see
// buildPrintSolid) or the file would be too large.
bool scenePrint3mf(std::vector<unsigned char>& bytes, std::string& error);
