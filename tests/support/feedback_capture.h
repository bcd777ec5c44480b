// Records what a drawing call sends to GL through feedback mode, mapped back
// to object coordinates: a volume of +-10 on each axis under identity
// modelview, so positions come back as they were sent.
#pragma once

#include "geometry/vec3.h"

#include <functional>
#include <vector>

struct FeedbackVertex {
    Vec3 position;
    float colour[4];
    float texture[4];  // s, t, r, q after texture-coordinate generation
};

struct FeedbackPrimitive {
    int vertexCount;  // 1 point, 2 line, 3 or more polygon
    std::vector<FeedbackVertex> vertices;
};

// Runs draw in GL_FEEDBACK mode (GL_4D_COLOR_TEXTURE) and returns its primitives.
// Culling and lighting stay as the caller set them.
std::vector<FeedbackPrimitive> captureFeedback(const std::function<void()>& draw);
// The same with normal-map texture generation on s, t, r, GL_NORMALIZE off and a
// 1 x 1 texture bound, so that texture[0..2] of each vertex holds the normal
// as it was sent (identity modelview). Restores the texture state after.
std::vector<FeedbackPrimitive> captureNormals(const std::function<void()>& draw);
// Vertex stream of a triangle strip rebuilt from its triangles (GL feeds a strip
// back as triangles: even ones in strip order, odd ones with the first two swapped).
std::vector<FeedbackVertex> stripVertices(const std::vector<FeedbackPrimitive>& primitives, size_t firstTriangle,
                                          size_t triangleCount);
// Corners of quad q in GL_QUADS order, rebuilt from its two triangles (0, 1, 3), (1, 2, 3).
std::vector<FeedbackVertex> quadCorners(const std::vector<FeedbackPrimitive>& primitives, size_t q);
// All vertices of all primitives, in order.
std::vector<FeedbackVertex> feedbackVertices(const std::vector<FeedbackPrimitive>& primitives);
