// The program's projections with their constants: the viewer's 45-degree
// perspective, the capture's 0.1-degree one, and the flat 2D projection.
// Each selects the model-view matrix and resets it.
#pragma once

constexpr double viewFieldOfView = 45.0;  // degrees, vertical
// The single-precision 0.1, widened to double: deliberate, the frames' depth
// values (and the reference pictures) rely on it.
constexpr double viewNearPlane = double(0.1f);
constexpr double viewFarPlane = 100.0;

constexpr double captureFieldOfView = 0.1;  // degrees: one texel's ray
constexpr double captureNearPlane = 0.1;
constexpr double captureFarPlane = 100.0;

// The viewer's perspective for a width x height viewport (a height of 0
// counts as 1); leaves the viewport alone.
void loadViewPerspective(int width, int height);
// Viewport (0, 0, width, height) and the viewer's perspective.
void setPerspective(int width, int height);
// The capture's narrow square perspective; leaves the viewport alone.
void loadCapturePerspective();
// 2D with the origin at the lower left and width x height units.
void loadOrthographic(double width, double height);
