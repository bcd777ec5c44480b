// The disc of a sphere map: which texels a capture fills (the mirror sphere's
// image) and where each stands on the unit disc, and the padding that gives
// the texels outside it the colour of the nearest rim texel.
#pragma once

// Texel (column, row) of a size x size map, rows bottom first, stands for the
// point (x, y) with x and y running from -1 at the first texel to 1 at the
// last; true when the point lies on the disc (x^2 + y^2 <= 1), so the texel
// is drawn. Size at least 2.
// The same test renderSphereMap and castSphereMap make for every texel.
inline bool mapDiscPoint(int column, int row, int size, double& x, double& y)
{
    x = (static_cast<double>(column) / (size - 1) - 0.5) * 2;
    y = (static_cast<double>(row) / (size - 1) - 0.5) * 2;
    return x * x + y * y <= 1;
}

// Gives every texel outside the disc of `bottomFirst` (size x size pixels of
// pixelBytes bytes each, rows bottom first) the value of the disc's texel
// nearest to where the disc's rim is nearest, so that bilinear filtering and
// mipmaps blend the rim with its own colour instead of black. Texels on the
// disc keep their values. Size at least 2; smaller maps are left alone.
void padMapRim(unsigned char* bottomFirst, int size, int pixelBytes);
