// Immediate mode and display lists: glBegin / glEnd gather vertices with the
// current attributes and hand GLES triangles, lines or points; lists record
// their calls as steps and their vertices in buffers made once.
#include "context.h"

#include <cstdint>

namespace fixedGl {

namespace {

// callList drops a call at this depth, so a list that calls itself ends after 64 levels instead of
// overflowing the stack.
constexpr int maxListNesting = 64;

// True for the modes that assemble turns into a triangle list plus edges. Points and lines keep
// their own GLES mode, and the polygon mode leaves them alone.
bool polygonMode(GLenum mode)
{
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN || mode == glQuads ||
           mode == glQuadStrip || mode == glPolygon;
}

// What GL 1.1 draws for `mode` from `v`, as GLES primitives: polygons become
// triangle lists (quads split along their first diagonal, as Mesa splits
// them) and, for GL_LINE polygon mode, the lists of their edges (a quad's
// outline, every triangle's three sides in strips and fans).
void assemble(GLenum mode, const std::vector<Vertex>& v, Batch& batch)
{
    const size_t n = v.size();
    auto triangle = [&](size_t a, size_t b, size_t c) {
        batch.fill.push_back(v[a]);
        batch.fill.push_back(v[b]);
        batch.fill.push_back(v[c]);
    };
    auto edge = [&](size_t a, size_t b) {
        batch.edges.push_back(v[a]);
        batch.edges.push_back(v[b]);
    };
    batch.polygon = polygonMode(mode);
    switch (mode) {
    case GL_POINTS:
    case GL_LINES:
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        batch.drawMode = mode;
        batch.fill = v;
        // An unpaired last vertex is dropped: 5 vertices leave 4, two lines.
        if (mode == GL_LINES) batch.fill.resize(n - n % 2);
        // One vertex makes no line or loop, so the batch is left empty. Points need only one and
        // are exempt.
        if (mode != GL_POINTS && batch.fill.size() < 2) batch.fill.clear();
        return;
    case GL_TRIANGLES:
        // The bound is i + 2 < n, not i < n - 2, because n is unsigned and would wrap for fewer
        // than 2 vertices. Leftover vertices are ignored: 7 give two triangles.
        for (size_t i = 0; i + 2 < n; i += 3) {
            triangle(i, i + 1, i + 2);
            edge(i, i + 1), edge(i + 1, i + 2), edge(i + 2, i);
        }
        return;
    case GL_TRIANGLE_STRIP:
        for (size_t i = 0; i + 2 < n; ++i) {
            // Every other triangle swaps its first two corners to keep the winding.
            if (i % 2 == 0)
                triangle(i, i + 1, i + 2);
            else
                triangle(i + 1, i, i + 2);
            edge(i, i + 1), edge(i + 1, i + 2), edge(i + 2, i);
        }
        return;
    case GL_TRIANGLE_FAN:
        for (size_t i = 1; i + 1 < n; ++i) {
            triangle(0, i, i + 1);
            edge(0, i), edge(i, i + 1), edge(i + 1, 0);
        }
        return;
    case glQuads:
        for (size_t i = 0; i + 3 < n; i += 4) {
            // Quad 0 1 2 3 becomes triangles 0 1 3 and 1 2 3, which share the diagonal from 1 to
            // 3. The edges below leave that diagonal out.
            triangle(i, i + 1, i + 3);
            triangle(i + 1, i + 2, i + 3);
            edge(i, i + 1), edge(i + 1, i + 2), edge(i + 2, i + 3), edge(i + 3, i);
        }
        return;
    case glQuadStrip:
        // Each quad shares its first pair of vertices with the quad before it, so the step is 2: 6
        // vertices give quads at 0 and 2. The outline runs i, i + 1, i + 3, i + 2, because the
        // second pair is stored in the opposite direction.
        for (size_t i = 0; i + 3 < n; i += 2) {
            triangle(i, i + 1, i + 2);
            triangle(i + 1, i + 3, i + 2);
            edge(i, i + 1), edge(i + 1, i + 3), edge(i + 3, i + 2), edge(i + 2, i);
        }
        return;
    case glPolygon:
        for (size_t i = 1; i + 1 < n; ++i) triangle(0, i, i + 1);
        // Only the outline, without the fan's inner sides. The modulo closes it: with 5 vertices
        // the last edge is 4 to 0.
        if (n >= 3)
            for (size_t i = 0; i < n; ++i) edge(i, (i + 1) % n);
        return;
    default:
        return;
    }
}

// Frees the GL buffers but leaves their names in the batches, so callers must erase or overwrite
// the list right after. A name of 0 means that nothing was uploaded.
void deleteBuffers(DisplayList& list)
{
    for (auto& batch : list.batches) {
        if (batch->fillBuffer) glDeleteBuffers(1, &batch->fillBuffer);
        if (batch->edgeBuffer) glDeleteBuffers(1, &batch->edgeBuffer);
    }
}

GLuint upload(const std::vector<Vertex>& vertices)
{
    // With 0 as the buffer, drawBatch still passes the batch's own vertices along, so an empty or
    // early batch needs no special case there.
    if (vertices.empty() || !context().started) return 0;
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    return buffer;
}

void callList(GLuint name)
{
    Context& gl = context();
    auto found = gl.lists.find(name);
    // A name without a list is passed over without an error.
    if (found == gl.lists.end() || gl.callDepth >= maxListNesting) return;
    ++gl.callDepth;
    // Held by reference while its steps run, so no step may erase or replace this list.
    const DisplayList& list = found->second;
    for (const Step& step : list.steps) step.run();
    --gl.callDepth;
}

// Replaying a batch leaves the attributes it set as the current ones, as GL does.
void takeFinalAttributes(const Batch& batch)
{
    Context& gl = context();
    // The final values are copied into every recorded batch, even when the primitive set none, so
    // they count only together with their flag.
    if (batch.setsColor) {
        gl.color = batch.finalColor;
        if (gl.colorMaterial) gl.material.ambient = gl.material.diffuse = gl.color;
    }
    if (batch.setsNormal)
        gl.normal[0] = batch.finalNormal[0], gl.normal[1] = batch.finalNormal[1], gl.normal[2] = batch.finalNormal[2];
    if (batch.setsTexCoord) gl.texCoord = batch.finalTexCoord;
}

// Draws the lists as one batch when each only draws filled polygons and
// translates, with nothing lit or generated, so that the vertices can be
// moved into eye space here: one draw for a line of text instead of one per
// glyph. False, having drawn nothing, when the lists are not all like that.
bool callListsAsOne(const std::vector<GLuint>& names)
{
    Context& gl = context();
    // Recorded translations act on the matrix that the matrix mode selects, while the code below
    // applies them to the modelview, hence the check on the mode. Only fill vertices are gathered,
    // hence the check on the polygon mode.
    if (gl.compilingList || gl.lighting || gl.matrixMode != glModelview || gl.polygonModeFront != glFill) return false;
    for (bool generated : gl.textureGen)
        if (generated) return false;
    const Batch* first = nullptr;
    // All lists are checked before anything is drawn or moved, so after a false the caller can
    // replay them one by one from an unchanged state. An unknown name is kept as null and skipped.
    std::vector<const DisplayList*> lists;
    for (GLuint name : names) {
        auto found = gl.lists.find(gl.listBase + name);
        if (found == gl.lists.end()) {
            lists.push_back(nullptr);
            continue;
        }
        for (const Step& step : found->second.steps) {
            if (step.translation) continue;
            const Batch* b = step.batch;
            // A step that is neither a translation nor a polygon batch, such as a colour change or
            // a nested list call, rules out the single draw.
            if (!b || !b->polygon) return false;
            if (!first) first = b;
            // The combined draw has one set of inherit flags, so a glyph with its own colour can't
            // share it with one that takes the current colour.
            if (b->inheritsColor != first->inheritsColor || b->inheritsNormal != first->inheritsNormal ||
                b->inheritsTexCoord != first->inheritsTexCoord)
                return false;
        }
        lists.push_back(&found->second);
    }
    // A reference to the top of the stack: the translations below stay in effect after the call,
    // as they do when the lists are replayed singly.
    Matrix& modelview = gl.modelview.back();
    Batch combined;
    combined.inheritsColor = first && first->inheritsColor;
    combined.inheritsNormal = first && first->inheritsNormal;
    combined.inheritsTexCoord = first && first->inheritsTexCoord;
    const Batch* last = nullptr;
    for (const DisplayList* list : lists) {
        if (!list) continue;
        for (const Step& step : list->steps) {
            if (step.translation) {
                Matrix move = identityMatrix();
                move[12] = step.offset[0], move[13] = step.offset[1], move[14] = step.offset[2];
                // Translations add up from list to list. With an identity modelview, glyphs that
                // advance by 10 and then 12 put the third glyph at x = 22.
                modelview = multiply(modelview, move);
                continue;
            }
            for (const Vertex& v : step.batch->fill) {
                // Only the position is transformed. The normal stays as recorded, which is enough
                // because lighting is off.
                Vertex moved = v;
                std::array<float, 4> eye = transform(modelview, v.position);
                for (int k = 0; k < 4; ++k) moved.position[k] = eye[size_t(k)];
                combined.fill.push_back(moved);
            }
            last = step.batch;
        }
    }
    if (!combined.fill.empty()) {
        // Positions are in eye space now: drawn with the identity as modelview.
        Matrix kept = modelview;
        modelview = identityMatrix();
        drawVertices(GL_TRIANGLES, combined.fill, 0, &combined);
        // Brings back the matrix with all the translations in it, so that what is drawn next
        // continues where the text ended.
        modelview = kept;
    }
    // The last batch is enough: all batches inherit the same attributes, and glEnd makes the sets
    // flags the opposite of the inherit flags.
    if (last) takeFinalAttributes(*last);
    return true;
}

// Inside a primitive being compiled, the colour is kept for the vertices that follow and becomes
// part of the batch, not a step of its own. Elsewhere it is offered to record, whose step calls
// this function again on replay. Under glCompile the current colour stays untouched;
// glCompileAndExecute goes on to set it as well.
void setColor(float r, float g, float b, float a)
{
    Context& gl = context();
    if (gl.compilingList && gl.inBegin) {
        gl.primitiveSetColor = true;
        gl.compilingColor = {r, g, b, a};
        if (gl.compileMode == glCompile) return;
    } else if (record([=] { setColor(r, g, b, a); })) {
        return;
    }
    gl.color = {r, g, b, a};
    // With colour material on, the material has to follow each colour change; takeFinalAttributes
    // does the same after a replay.
    if (gl.colorMaterial) gl.material.ambient = gl.material.diffuse = gl.color;
}

void setNormal(float x, float y, float z)
{
    Context& gl = context();
    if (gl.compilingList && gl.inBegin) {
        gl.primitiveSetNormal = true;
        gl.compilingNormal = {x, y, z};
        if (gl.compileMode == glCompile) return;
    } else if (record([=] { setNormal(x, y, z); })) {
        return;
    }
    gl.normal[0] = x;
    gl.normal[1] = y;
    gl.normal[2] = z;
}

void setTexCoord(float s, float t)
{
    Context& gl = context();
    if (gl.compilingList && gl.inBegin) {
        gl.primitiveSetTexCoord = true;
        gl.compilingTexCoord = {s, t, 0, 1};
        if (gl.compileMode == glCompile) return;
    } else if (record([=] { setTexCoord(s, t); })) {
        return;
    }
    gl.texCoord = {s, t, 0, 1};
}

void vertex(float x, float y, float z)
{
    Context& gl = context();
    if (!gl.inBegin) return;  // GL 1.1 leaves a vertex outside glBegin undefined; it is dropped
    Vertex v;
    v.position[0] = x, v.position[1] = y, v.position[2] = z, v.position[3] = 1;
    bool compiling = gl.compilingList != 0;
    // A primitive being compiled uses its own attributes once it has set them, since under
    // glCompile they never reach the current ones. Until then the current values are copied, and a
    // batch that never sets an attribute is marked as inheriting it.
    const float* normal = compiling && gl.primitiveSetNormal ? gl.compilingNormal.data() : gl.normal;
    const Vec4& color = compiling && gl.primitiveSetColor ? gl.compilingColor : gl.color;
    const Vec4& texCoord = compiling && gl.primitiveSetTexCoord ? gl.compilingTexCoord : gl.texCoord;
    for (int i = 0; i < 3; ++i) v.normal[i] = normal[i];
    for (int i = 0; i < 4; ++i) v.color[i] = color[size_t(i)], v.texCoord[i] = texCoord[size_t(i)];
    gl.primitive.push_back(v);
}

}  // namespace

void drawBatch(const Batch& batch)
{
    Context& gl = context();
    // A batch drawn straight from glEnd has no buffers and its vertices already carry the current
    // attributes, so there is nothing to inherit.
    const Batch* inherits = batch.fillBuffer || batch.edgeBuffer ? &batch : nullptr;
    if (batch.polygon && gl.polygonModeFront == glLine) {
        drawVertices(GL_LINES, batch.edges, batch.edgeBuffer, inherits);
        return;
    }
    // GL_POINT polygon mode draws the corners of the triangles.
    GLenum mode = batch.polygon ? (gl.polygonModeFront == glPoint ? GL_POINTS : GL_TRIANGLES) : batch.drawMode;
    drawVertices(mode, batch.fill, batch.fillBuffer, inherits);
}

// Also drops the list being compiled, whose buffers glEnd has already made. The GL context must
// still be current.
void deleteAllLists()
{
    Context& gl = context();
    for (auto& entry : gl.lists) deleteBuffers(entry.second);
    gl.lists.clear();
    deleteBuffers(gl.compiling);
    gl.compiling = DisplayList();
}

}  // namespace fixedGl

using namespace fixedGl;

void fixedGlBegin(GLenum mode)
{
    Context& gl = context();
    if (gl.inBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    // The primitive modes are numbered from GL_POINTS, 0, up to glPolygon, so one comparison
    // covers them.
    if (mode > glPolygon) {
        setError(GL_INVALID_ENUM);
        return;
    }
    gl.inBegin = true;
    gl.beginMode = mode;
    gl.primitive.clear();
    // Cleared for each primitive: a colour set in an earlier one must not mark this one as having
    // its own.
    gl.primitiveSetColor = gl.primitiveSetNormal = gl.primitiveSetTexCoord = false;
}

void fixedGlEnd()
{
    Context& gl = context();
    if (!gl.inBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    gl.inBegin = false;
    if (gl.compilingList) {
        std::unique_ptr<Batch> batch(new Batch);
        assemble(gl.beginMode, gl.primitive, *batch);
        batch->inheritsColor = !gl.primitiveSetColor;
        batch->inheritsNormal = !gl.primitiveSetNormal;
        batch->inheritsTexCoord = !gl.primitiveSetTexCoord;
        batch->fillBuffer = upload(batch->fill);
        batch->edgeBuffer = upload(batch->edges);
        batch->setsColor = gl.primitiveSetColor;
        batch->setsNormal = gl.primitiveSetNormal;
        batch->setsTexCoord = gl.primitiveSetTexCoord;
        batch->finalColor = gl.compilingColor;
        batch->finalNormal = gl.compilingNormal;
        batch->finalTexCoord = gl.compilingTexCoord;
        // The batch lives on the heap, so this pointer stays valid when the vector of batches
        // grows and when glEndList moves the whole list into the map.
        const Batch* recorded = batch.get();
        gl.compiling.batches.push_back(std::move(batch));
        Step step;
        // Lets callListsAsOne look at the vertices without running the step.
        step.batch = recorded;
        step.run = [recorded] {
            drawBatch(*recorded);
            takeFinalAttributes(*recorded);
        };
        // When recordStep returns false the batch is also drawn now, from the buffers just made.
        if (!recordStep(step)) step.run();
        gl.primitive.clear();
        return;
    }
    Batch batch;
    assemble(gl.beginMode, gl.primitive, batch);
    drawBatch(batch);
    gl.primitive.clear();
}

void fixedGlVertex2f(GLfloat x, GLfloat y) { vertex(x, y, 0); }
void fixedGlVertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex(x, y, z); }
void fixedGlVertex3fv(const GLfloat* v) { vertex(v[0], v[1], v[2]); }
void fixedGlVertex3d(GLdouble x, GLdouble y, GLdouble z) { vertex(float(x), float(y), float(z)); }
void fixedGlVertex3dv(const GLdouble* v) { vertex(float(v[0]), float(v[1]), float(v[2])); }

void fixedGlColor3f(GLfloat red, GLfloat green, GLfloat blue) { setColor(red, green, blue, 1); }
void fixedGlColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) { setColor(red, green, blue, alpha); }
void fixedGlColor4fv(const GLfloat* v) { setColor(v[0], v[1], v[2], v[3]); }
void fixedGlColor3ub(GLubyte red, GLubyte green, GLubyte blue)
{
    // Maps 0..255 to 0..1, so 255 is exactly 1 and 51 is 0.2.
    setColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1);
}

void fixedGlNormal3f(GLfloat nx, GLfloat ny, GLfloat nz) { setNormal(nx, ny, nz); }
void fixedGlNormal3fv(const GLfloat* v) { setNormal(v[0], v[1], v[2]); }
void fixedGlTexCoord2f(GLfloat s, GLfloat t) { setTexCoord(s, t); }
void fixedGlTexCoord2fv(const GLfloat* v) { setTexCoord(v[0], v[1]); }

GLuint fixedGlGenLists(GLsizei range)
{
    Context& gl = context();
    if (range < 0) {
        setError(GL_INVALID_VALUE);
        return 0;
    }
    // Compared by subtraction because the sum could wrap. With the next name 4 below UINT32_MAX, a
    // range of 4 still fits and one of 5 gives 0. A range of 0 gives 0 without an error.
    if (range == 0 || gl.nextListName > UINT32_MAX - GLuint(range)) return 0;
    GLuint first = gl.nextListName;
    gl.nextListName += GLuint(range);
    return first;
}

void fixedGlNewList(GLuint list, GLenum mode)
{
    Context& gl = context();
    if (list == 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    if (mode != glCompile && mode != glCompileAndExecute) {
        setError(GL_INVALID_ENUM);
        return;
    }
    if (gl.compilingList || gl.inBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    gl.compilingList = list;
    gl.compileMode = mode;
    // Recording goes into a separate list, so an existing list of this name can still be called
    // until glEndList replaces it.
    gl.compiling = DisplayList();
}

void fixedGlEndList()
{
    Context& gl = context();
    if (!gl.compilingList || gl.inBegin) {
        setError(GL_INVALID_OPERATION);
        return;
    }
    auto found = gl.lists.find(gl.compilingList);
    // The old buffers must go first: the assignment below destroys the batches that hold their
    // names.
    if (found != gl.lists.end()) deleteBuffers(found->second);
    gl.lists[gl.compilingList] = std::move(gl.compiling);
    gl.compiling = DisplayList();
    gl.compilingList = 0;
}

void fixedGlCallList(GLuint list)
{
    // The step keeps the name, not the contents, so a replay uses whatever list has that name by
    // then.
    if (record([=] { callList(list); })) return;
    callList(list);
}

void fixedGlCallLists(GLsizei n, GLenum type, const GLvoid* lists)
{
    if (n < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    // Copied out of the caller's array, which may be gone or changed when a recorded call is
    // replayed.
    std::vector<GLuint> names;
    names.reserve(size_t(n));
    for (GLsizei i = 0; i < n; ++i) {
        switch (type) {
        case GL_BYTE:
            // Signed offsets are sign-extended and the unsigned sum with the base wraps: with base
            // 100, an offset of -1 calls list 99.
            names.push_back(GLuint(GLint(static_cast<const GLbyte*>(lists)[i])));
            break;
        case GL_UNSIGNED_BYTE:
            names.push_back(static_cast<const GLubyte*>(lists)[i]);
            break;
        case GL_SHORT:
            names.push_back(GLuint(GLint(static_cast<const GLshort*>(lists)[i])));
            break;
        case GL_UNSIGNED_SHORT:
            names.push_back(static_cast<const GLushort*>(lists)[i]);
            break;
        case GL_INT:
            names.push_back(GLuint(static_cast<const GLint*>(lists)[i]));
            break;
        case GL_UNSIGNED_INT:
            names.push_back(static_cast<const GLuint*>(lists)[i]);
            break;
        default:
            // Found at the first element, before any list has run. With n = 0 the type is not
            // looked at.
            setError(GL_INVALID_ENUM);
            return;
        }
    }
    // The list base is read when the lists are called, also when recorded.
    auto call = [names] {
        if (callListsAsOne(names)) return;
        // Read once, so a list that changes the base doesn't shift the names still to come in this
        // call.
        GLuint base = context().listBase;
        for (GLuint name : names) callList(base + name);
    };
    if (record(call)) return;
    call();
}

void fixedGlListBase(GLuint base)
{
    if (record([=] { fixedGlListBase(base); })) return;
    context().listBase = base;
}

void fixedGlDeleteLists(GLuint list, GLsizei range)
{
    if (range < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    Context& gl = context();
    // In 64 bits the end can't wrap: list 4294967290 with range 10 ends at 4294967300, and the
    // loop stops at the last list there is.
    uint64_t end = uint64_t(list) + uint64_t(range);
    // Visits only lists that exist, so gaps and huge ranges cost nothing. Deleting is not
    // recorded; it happens at once, even during compilation.
    for (auto it = gl.lists.lower_bound(list); it != gl.lists.end() && it->first < end;) {
        deleteBuffers(it->second);
        it = gl.lists.erase(it);
    }
}
