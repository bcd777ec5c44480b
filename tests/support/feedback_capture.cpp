// Feedback-mode capture for the geometry tests.
#include "support/feedback_capture.h"

#include <GL/gl.h>

namespace {

// Half the edge of the cube that gets captured. GL clips what lies outside it, and a clipped
// polygon comes back with new corners on the cube's faces, so test shapes must stay within.
const float volume = 10.0f;
const int viewportWidth = 800, viewportHeight = 600;

}  // namespace

std::vector<FeedbackPrimitive> captureFeedback(const std::function<void()>& draw)
{
    // A triangle takes 38 of these values: its token, its vertex count and 3 vertices of 12 (x, y,
    // z, w, four colour, four texture).
    std::vector<GLfloat> buffer(1 << 22);
    glViewport(0, 0, viewportWidth, viewportHeight);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-volume, volume, -volume, volume, -volume, volume);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glFeedbackBuffer(GLsizei(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    // GL refuses to enter feedback mode without a buffer, so glFeedbackBuffer has to come first.
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode yields the number of values written, or a negative number when the
    // buffer overflowed; the loop below then never runs and the result is empty.
    GLint used = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    std::vector<FeedbackPrimitive> primitives;
    auto readVertex = [&](GLint& at) {
        FeedbackVertex v;
        // For example window x 600 gives (600 / 800 * 2 - 1) * 10 = 5, and depth 0.25 gives -(0.5
        // - 1) * 10 = 5.
        float x = buffer[at], y = buffer[at + 1], z = buffer[at + 2];
        // Window to object: undo the viewport, the depth range and glOrtho (z flips).
        v.position =
            Vec3((x / viewportWidth * 2 - 1) * volume, (y / viewportHeight * 2 - 1) * volume, -(z * 2 - 1) * volume);
        at += 4;
        for (float& c : v.colour) c = buffer[at++];
        for (float& t : v.texture) t = buffer[at++];
        return v;
    };
    // Tokens differ in length, so each branch must consume exactly its own values. An unknown
    // token ends the walk, since the start of the next one can't be found.
    for (GLint at = 0; at < used;) {
        GLfloat token = buffer[at++];
        FeedbackPrimitive primitive{};
        if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
            token == GL_COPY_PIXEL_TOKEN)
            primitive.vertexCount = 1;
        else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
            primitive.vertexCount = 2;
        else if (token == GL_POLYGON_TOKEN)
            primitive.vertexCount = int(buffer[at++]);
        else if (token == GL_PASS_THROUGH_TOKEN) {
            // A pass-through token carries a single value and no vertex.
            ++at;
            continue;
        } else
            break;
        for (int i = 0; i < primitive.vertexCount; ++i) primitive.vertices.push_back(readVertex(at));
        primitives.push_back(primitive);
    }
    return primitives;
}

std::vector<FeedbackVertex> feedbackVertices(const std::vector<FeedbackPrimitive>& primitives)
{
    std::vector<FeedbackVertex> all;
    for (const FeedbackPrimitive& p : primitives) all.insert(all.end(), p.vertices.begin(), p.vertices.end());
    return all;
}

std::vector<FeedbackPrimitive> captureNormals(const std::function<void()>& draw)
{
    const GLenum normalMap = 0x8511;  // GL_NORMAL_MAP
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
    // The default minifying filter wants mipmaps. With level 0 alone the texture would be
    // incomplete, and GL would draw as if texturing were off.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT);
    glEnable(GL_TEXTURE_2D);
    // Off, so that a normal sent with a length other than 1 comes back with that length.
    glDisable(GL_NORMALIZE);
    for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, normalMap);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_GEN_R);
    std::vector<FeedbackPrimitive> primitives = captureFeedback(draw);
    glPopAttrib();
    glDeleteTextures(1, &texture);
    return primitives;
}

// Every triangle after the first adds one vertex, its last, and the swap in odd triangles leaves
// that one in place. So 5 triangles give 3 + 4 = 7 vertices. A range past the end gives an empty
// result. The indices count primitives, so a culled triangle would shift them.
std::vector<FeedbackVertex> stripVertices(const std::vector<FeedbackPrimitive>& primitives, size_t firstTriangle,
                                          size_t triangleCount)
{
    std::vector<FeedbackVertex> strip;
    if (triangleCount == 0 || firstTriangle + triangleCount > primitives.size()) return strip;
    const std::vector<FeedbackVertex>& first = primitives[firstTriangle].vertices;
    strip.assign(first.begin(), first.begin() + 3);
    for (size_t i = 1; i < triangleCount; ++i) strip.push_back(primitives[firstTriangle + i].vertices[2]);
    return strip;
}

// Triangle a holds corners 0, 1, 3 and b holds 1, 2, 3, so corner 2 is b[1] and corner 3 is b[2].
// Quad 2 needs primitives 4 and 5; when they are missing the result is empty.
std::vector<FeedbackVertex> quadCorners(const std::vector<FeedbackPrimitive>& primitives, size_t q)
{
    if (2 * q + 1 >= primitives.size()) return {};
    const std::vector<FeedbackVertex>& a = primitives[2 * q].vertices;
    const std::vector<FeedbackVertex>& b = primitives[2 * q + 1].vertices;
    return {a[0], a[1], b[1], b[2]};
}
