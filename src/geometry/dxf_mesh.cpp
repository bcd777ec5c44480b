// Placeholder until the DXF reader exists: an empty mesh.
#include "geometry/dxf_mesh.h"

DxfMesh::DxfMesh(const char*) {}
DxfMesh::~DxfMesh() {}
unsigned int DxfMesh::levelTexture(unsigned int) const { return 0; }
void DxfMesh::draw(int) const {}
