// Placeholder until the 3DS reader exists: an empty model.
#include "geometry/model3ds.h"

Model3ds::Model3ds(const char*) {}
Model3ds::~Model3ds() {}
void Model3ds::draw() const {}
