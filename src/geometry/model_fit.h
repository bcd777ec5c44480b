// The bounds of a read model or mesh, and the fit that puts a user's model in
// the teapot's place: turned to y up if asked, centred, scaled to one size.
#pragma once

#include "geometry/dxf_mesh.h"
#include "geometry/reader3ds.h"

struct Bounds {
    Vec3 low, high;
    bool empty = true;  // nothing added yet; low and high mean nothing then

    void add(const Vec3& point);
    Vec3 centre() const;
    float largestSide() const;
};

// Over every vertex of every object; over every corner of every face.
Bounds boundsOf(const ModelData3ds& model);
Bounds boundsOf(const DxfMesh& mesh);

// Turns z up into y up when zUp is set (a rotation, so faces keep their
// winding), then moves the bounds' centre to the origin and scales the
// largest side of the bounds to size. Normals turn with the model. A model
// without extent is only centred.
void fitModel(ModelData3ds& model, float size, bool zUp);
void fitMesh(DxfMesh& mesh, float size, bool zUp);
