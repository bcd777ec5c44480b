// Textures, pixel reads and framebuffer objects. Every texture level keeps a
// copy of its texels so that glGetTexImage and the level queries answer as
// GL 1.1 does; formats GLES lacks (internal formats 3, GL_RGB8, GL_CLAMP,
// 16-bit channels, reads in GL_RGB) are converted here. gluBuild2DMipmaps
// rescales and halves as GLU does.
#include "context.h"

#include <cmath>
#include <cstring>

namespace fixedGl {

namespace {

constexpr GLenum luminance = 0x1909, luminanceAlpha = 0x190A;

// The size limit shared by image validation and mipmap building. GLES can be asked only once a
// context is running, so 2048 stands in until then, and also if the query writes nothing.
int maxTextureSize()
{
    GLint size = 2048;
    if (context().started) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// The six cube faces have consecutive values, so a range test is enough, and subtracting 0x8515
// from a face target gives its index, 0 to 5.
bool cubeFace(GLenum target) { return target >= 0x8515 && target <= 0x851A; }

// The stored format for an internal format, or 0 for one the layer doesn't take.
GLenum baseFormat(GLint internalFormat)
{
    // The choice turns on alpha alone: 1 and 3 components have none, 2 and 4 do. Luminance needs
    // no stored format of its own because unpackRgba has already copied the grey into red, green
    // and blue.
    switch (internalFormat) {
    case 1:
    case 3:
    case GL_RGB:
    case glRgb8:
    case luminance:
        return GL_RGB;
    case 2:
    case 4:
    case GL_RGBA:
    case glRgba8:
    case luminanceAlpha:
        return GL_RGBA;
    default:
        return 0;
    }
}

// Bytes are counted per sample, not per pixel, so this is multiplied by bytesPerSample for a
// pixel's size. Zero means the format isn't handled, and callers test for it before doing any
// arithmetic with it.
int components(GLenum format)
{
    switch (format) {
    case GL_RGB:
        return 3;
    case GL_RGBA:
        return 4;
    case luminance:
        return 1;
    case luminanceAlpha:
        return 2;
    default:
        return 0;
    }
}

// Zero marks a type that isn't handled, which makes unpackRgba fail.
int bytesPerSample(GLenum type) { return type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : 0; }

// Rounds a row up to the next multiple of the alignment. Five RGB pixels take 15 bytes, and with
// an alignment of 4 that becomes (15 + 3) / 4 * 4 = 16. The alignment must not be zero.
size_t rowBytes(int width, int pixelBytes, int alignment)
{
    size_t bytes = size_t(width) * size_t(pixelBytes);
    return (bytes + size_t(alignment) - 1) / size_t(alignment) * size_t(alignment);
}

// The program's pixels as RGBA bytes, rows bottom first, tightly packed.
// False for a format or type the layer doesn't read.
bool unpackRgba(int width, int height, GLenum format, GLenum type, const void* pixels, std::vector<uint8_t>& rgba)
{
    int n = components(format), sample = bytesPerSample(type);
    if (!n || !sample) return false;
    // The buffer starts as opaque black, which serves two cases: a null `pixels` gives a level
    // with defined contents, and formats without alpha keep the 255 set here because the loop
    // below leaves out[3] alone.
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (!pixels) return true;
    // The program's unpack alignment applies to the source rows only; the output has no padding,
    // so its index is computed from the width alone.
    const size_t stride = rowBytes(width, n * sample, context().unpackAlignment);
    const auto* bytes = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bytes + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint8_t value[4] = {0, 0, 0, 0};
            for (int c = 0; c < n; ++c) {
                const uint8_t* at = row + (size_t(x) * size_t(n) + size_t(c)) * size_t(sample);
                if (sample == 1) {
                    value[c] = *at;
                } else {
                    // The source address may be odd, so the sample is copied out instead of being
                    // read through a uint16_t pointer.
                    uint16_t v;
                    std::memcpy(&v, at, 2);
                    // Scales 0..65535 to 0..255 rounded to nearest; adding 32767 is the rounding.
                    // 32768 gives 8388607 / 65535 = 128, and 65535 gives exactly 255. The largest
                    // product still fits in 32 bits.
                    value[c] = uint8_t((uint32_t(v) * 255 + 32767) / 65535);
                }
            }
            uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            if (n >= 3) {
                out[0] = value[0], out[1] = value[1], out[2] = value[2];
                if (n == 4) out[3] = value[3];
            } else {
                // One or two components mean luminance: the first value becomes grey in all three
                // channels, and the second, if there is one, becomes alpha.
                out[0] = out[1] = out[2] = value[0];
                if (n == 2) out[3] = value[1];
            }
        }
    }
    return true;
}

// Converts to a stored format, which is either GL_RGBA or GL_RGB. RGBA is copied unchanged;
// otherwise each fourth byte is dropped, so two texels shrink from 8 bytes to 6.
std::vector<uint8_t> fromRgba(const std::vector<uint8_t>& rgba, GLenum format)
{
    if (format == GL_RGBA) return rgba;
    std::vector<uint8_t> rgb(rgba.size() / 4 * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    return rgb;
}

// Binds a GLES texture on the unit its kind is sampled from (2D on 0, cube maps on 1).
void bindGles(GLenum target, GLuint name)
{
    if (!context().started) return;
    if (target == GL_TEXTURE_CUBE_MAP) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        // Unit 0 has to be active again on return, because the 2D path here and the uploads
        // elsewhere bind and write without selecting a unit first.
        glActiveTexture(GL_TEXTURE0);
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
}

// Finds the record for the program's name, or makes one whose GLES name is the same number. The
// two differ only for records fixedGlBindTexture creates for names that were never generated, so
// code calling GLES should pass the record's `name`, not the map key.
Texture& textureNamed(GLuint name)
{
    Context& gl = context();
    auto found = gl.textures.find(name);
    if (found != gl.textures.end()) return found->second;
    Texture& made = gl.textures[name];
    made.name = name;
    return made;
}

// The texture a 2D or cube-face target reaches and the face index, or null
// (with GL_INVALID_ENUM set) for another target.
Texture* targetTexture(GLenum target, int& face)
{
    // Null also comes back without an error when the target is valid but texture 0 is bound.
    // Callers therefore return on null without setting an error of their own.
    face = 0;
    if (target == GL_TEXTURE_2D) return boundTexture(GL_TEXTURE_2D);
    if (cubeFace(target)) {
        face = int(target - 0x8515);
        return boundTexture(GL_TEXTURE_CUBE_MAP);
    }
    setError(GL_INVALID_ENUM);
    return nullptr;
}

// GLES has no GL_CLAMP, so it gets edge clamping instead. Other modes pass through, and the
// program's own value stays in the Texture record.
GLint glesWrap(GLint wrap) { return wrap == GLint(glClamp) ? GL_CLAMP_TO_EDGE : wrap; }

// Stores `rgba` as the level and hands it to GLES.
void storeLevel(Texture& texture, GLenum target, int face, int level, GLint internalFormat, int width, int height,
                const std::vector<uint8_t>& rgba)
{
    // Each face has its own list of levels, grown on demand. Storing level 3 first leaves levels 0
    // to 2 as default entries until they are given images.
    std::vector<TextureLevel>& levels = texture.levels[face];
    if (levels.size() <= size_t(level)) levels.resize(size_t(level) + 1);
    TextureLevel& stored = levels[size_t(level)];
    stored.width = width;
    stored.height = height;
    stored.internalFormat = internalFormat;
    // The format must be set before the texels, since it decides whether fromRgba keeps the alpha
    // byte.
    stored.format = baseFormat(internalFormat);
    stored.texels = fromRgba(rgba, stored.format);
    // The copy above is made even without a running context, so queries still answer; only the
    // upload is skipped.
    if (!context().started) return;
    // Nothing is bound here. The upload reaches the right texture because fixedGlBindTexture left
    // it bound on its unit, 0 for 2D and 1 for cube maps, so it's enough to select that unit for
    // the call.
    GLenum bindTarget = target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    if (bindTarget == GL_TEXTURE_CUBE_MAP) glActiveTexture(GL_TEXTURE1);
    // The stored rows have no padding. With an alignment of 4, GLES would step 16 bytes for a row
    // of five RGB texels that holds 15, and the image would shear. The usual 4 is put back
    // afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The same value is passed as internal format and format because GLES 2 requires them to
    // match. The program's internal format is kept in the level for queries.
    glTexImage2D(target, level, GLint(stored.format), width, height, 0, stored.format, GL_UNSIGNED_BYTE,
                 stored.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (bindTarget == GL_TEXTURE_CUBE_MAP) glActiveTexture(GL_TEXTURE0);
}

bool validImage(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border)
{
    int limit = maxTextureSize();
    // Finds the smallest power of two that reaches the limit, which is the deepest level allowed:
    // a limit of 2048 gives 11, where a full chain is down to 1 x 1.
    int maxLevel = 0;
    while ((1 << maxLevel) < limit) ++maxLevel;
    // A width or height of zero passes and makes an empty level. Borders are refused because GLES
    // has none.
    if (level < 0 || level > maxLevel || width < 0 || height < 0 || width > limit || height > limit || border != 0) {
        setError(GL_INVALID_VALUE);
        return false;
    }
    if (!baseFormat(internalFormat)) {
        setError(GL_INVALID_VALUE);
        return false;
    }
    (void)target;
    return true;
}

void texImage(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
              GLenum format, GLenum type, const GLvoid* pixels)
{
    int face = 0;
    Texture* texture = targetTexture(target, face);
    if (!texture) return;
    // Sizes are checked before unpackRgba, which casts them to size_t; a negative width would
    // otherwise turn into an enormous allocation.
    if (!validImage(target, level, internalFormat, width, height, border)) return;
    std::vector<uint8_t> rgba;
    if (!unpackRgba(width, height, format, type, pixels, rgba)) {
        setError(GL_INVALID_ENUM);
        return;
    }
    storeLevel(*texture, target, face, level, internalFormat, width, height, rgba);
}

// RGBA bytes of a framebuffer rectangle, rows bottom first.
std::vector<uint8_t> readRgba(GLint x, GLint y, GLsizei width, GLsizei height)
{
    // The caller must have ruled out negative sizes. Without a context the result is all zero
    // bytes but has the full size, so callers can index it as usual.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    if (context().started && width > 0 && height > 0) {
        // GLES guarantees RGBA bytes for reads, so that is the one format asked for and packRgba
        // does the rest. A row of four-byte pixels is a multiple of 4 anyway, so this alignment
        // adds no padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    return rgba;
}

// Writes RGBA bytes out in `format` with the pack alignment.
bool packRgba(const uint8_t* rgba, int width, int height, GLenum format, GLenum type, void* pixels)
{
    // Alpha alone can be read but not uploaded, which is why it's handled here and not in
    // components().
    int n = format == GL_ALPHA ? 1 : components(format);
    if (!n) {
        setError(GL_INVALID_ENUM);
        return false;
    }
    if (type != GL_UNSIGNED_BYTE) {
        setError(GL_INVALID_ENUM);
        return false;
    }
    // The pack alignment is the program's, applied to its own buffer. Padding bytes at the end of
    // a row are left as they were.
    const size_t stride = rowBytes(width, n, context().packAlignment);
    auto* out = static_cast<uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* in = rgba + (size_t(y) * size_t(width) + size_t(x)) * 4;
            uint8_t* to = row + size_t(x) * size_t(n);
            if (format == GL_ALPHA)
                to[0] = in[3];
            else if (n >= 3)
                std::memcpy(to, in, size_t(n));
            else {
                // GL's luminance read is the sum of the channels, clamped.
                unsigned sum = unsigned(in[0]) + in[1] + in[2];
                // Channels 100, 120 and 90 add up to 310, which is stored as 255.
                to[0] = uint8_t(sum > 255 ? 255 : sum);
                if (n == 2) to[1] = in[3];
            }
        }
    }
    return true;
}

// GLU's power of two nearest to `value`: rounds up when the bit below the top one is set.
int nearestPower(int value)
{
    int power = 1;
    if (value <= 0) return 1;
    // Each pass halves the value and doubles the result until the top bits decide. 5 goes 5, 2, 1
    // and gives 4; 6 goes 6, 3 with the power at 2 and gives 2 * 4 = 8. Every positive value ends
    // at 1 or 3, so the loop stops.
    for (;;) {
        if (value == 1) return power;
        if (value == 3) return power * 4;
        value >>= 1;
        power *= 2;
    }
}

// Box-filtered rescale of RGBA bytes, each output texel the average of the
// input area it covers (what gluScaleImage does).
std::vector<uint8_t> scaleImage(const std::vector<uint8_t>& in, int width, int height, int newWidth, int newHeight)
{
    std::vector<uint8_t> out(size_t(newWidth) * size_t(newHeight) * 4);
    // The scale is input texels per output texel. Going from width 3 to 2 gives 1.5, so output 0
    // covers input 0 to 1.5: all of texel 0 and half of texel 1. Factors below 1 enlarge by the
    // same method.
    const double sx = double(width) / newWidth, sy = double(height) / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < newWidth; ++x) {
            double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            for (int iy = int(y0); iy < height && iy < y1; ++iy) {
                // The length of the overlap between the output texel's span and input row iy: 1
                // for a row fully inside, less at the ends. The columns below are weighted the
                // same way, and the product is the covered area.
                double wy = std::min(y1, double(iy + 1)) - std::max(y0, double(iy));
                if (wy <= 0) continue;
                for (int ix = int(x0); ix < width && ix < x1; ++ix) {
                    double wx = std::min(x1, double(ix + 1)) - std::max(x0, double(ix));
                    if (wx <= 0) continue;
                    const uint8_t* p = &in[(size_t(iy) * size_t(width) + size_t(ix)) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * wx * wy;
                    area += wx * wy;
                }
            }
            uint8_t* o = &out[(size_t(y) * size_t(newWidth) + size_t(x)) * 4];
            // Dividing by the area actually summed, not by sx * sy, keeps the brightness right if
            // rounding trims a sliver at the border. Adding 0.5 rounds to nearest.
            for (int c = 0; c < 4; ++c) o[c] = uint8_t(area > 0 ? sum[c] / area + 0.5 : 0);
        }
    }
    return out;
}

// The next mipmap level as GLU halves it: 2 x 2 averages rounded, a single
// row or column averaged in pairs.
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& in, int width, int height, int& newWidth, int& newHeight)
{
    // The input must not be 1 x 1: the last branch below would then read a second row that doesn't
    // exist. The mipmap loop breaks at that size before calling. A side already at 1 stays at 1
    // while the other keeps halving.
    newWidth = width > 1 ? width / 2 : 1;
    newHeight = height > 1 ? height / 2 : 1;
    std::vector<uint8_t> out(size_t(newWidth) * size_t(newHeight) * 4);
    for (int y = 0; y < newHeight; ++y)
        for (int x = 0; x < newWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                // Reads channel c of one input texel, widened to unsigned so that the sum of four
                // bytes doesn't wrap.
                auto at = [&](int ix, int iy) {
                    return unsigned(in[(size_t(iy) * size_t(width) + size_t(ix)) * 4 + size_t(c)]);
                };
                unsigned value;
                // The two cases round differently. Four texels 1, 2, 2, 2 give (7 + 2) / 4 = 2,
                // while a pair 1, 2 gives 3 / 2 = 1, since pairs have no rounding term.
                if (width > 1 && height > 1)
                    value = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) +
                             2) /
                            4;
                else if (width > 1)
                    value = (at(2 * x, y) + at(2 * x + 1, y)) / 2;
                else
                    value = (at(x, 2 * y) + at(x, 2 * y + 1)) / 2;
                out[(size_t(y) * size_t(newWidth) + size_t(x)) * 4 + size_t(c)] = uint8_t(value);
            }
    return out;
}

// Framebuffer objects, looked up by name at run time.
void GL_APIENTRY genFramebuffers(GLsizei n, GLuint* names)
{
    if (context().started) glGenFramebuffers(n, names);
}

void GL_APIENTRY deleteFramebuffers(GLsizei n, const GLuint* names)
{
    Context& gl = context();
    // GL falls back to framebuffer 0 when the bound one is deleted, so the tracked binding has to
    // follow.
    for (GLsizei i = 0; i < n; ++i)
        if (names[i] == gl.boundFramebuffer) gl.boundFramebuffer = 0;
    if (gl.started) glDeleteFramebuffers(n, names);
}

void GL_APIENTRY bindFramebuffer(GLenum target, GLuint name)
{
    context().boundFramebuffer = name;
    if (context().started) glBindFramebuffer(target, name);
}

void GL_APIENTRY genRenderbuffers(GLsizei n, GLuint* names)
{
    if (context().started) glGenRenderbuffers(n, names);
}

void GL_APIENTRY deleteRenderbuffers(GLsizei n, const GLuint* names)
{
    Context& gl = context();
    for (GLsizei i = 0; i < n; ++i) {
        // A colour renderbuffer's backing texture is deleted with it. The map entry must go too,
        // or a later renderbuffer given the same name would be attached through a dead texture.
        auto found = gl.colorRenderbufferTextures.find(names[i]);
        if (found != gl.colorRenderbufferTextures.end()) {
            if (gl.started) glDeleteTextures(1, &found->second);
            gl.colorRenderbufferTextures.erase(found);
        }
        if (names[i] == gl.boundRenderbuffer) gl.boundRenderbuffer = 0;
    }
    if (gl.started) glDeleteRenderbuffers(n, names);
}

void GL_APIENTRY bindRenderbuffer(GLenum target, GLuint name)
{
    context().boundRenderbuffer = name;
    if (context().started) glBindRenderbuffer(target, name);
}

// WebGL 1 has no 8-bit colour renderbuffer: a colour buffer is an RGBA
// texture underneath, which keeps read-back exact; depth stays a renderbuffer.
void GL_APIENTRY renderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height)
{
    Context& gl = context();
    if (!gl.started) return;
    // Colour formats are those baseFormat knows; anything else, such as depth, goes straight to a
    // real renderbuffer.
    if (!baseFormat(GLint(internalFormat))) {
        glRenderbufferStorage(target, internalFormat, width, height);
        return;
    }
    // The lookup inserts a zero entry the first time, which is what triggers glGenTextures.
    // Calling again for the same renderbuffer reuses the texture and only replaces its storage.
    GLuint& texture = gl.colorRenderbufferTextures[gl.boundRenderbuffer];
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLES 2 treats a texture with one level and a size that isn't a power of two as complete only
    // with a filter that needs no mipmaps and with edge clamping, so all four settings are made.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The calls above took over the 2D binding. The program's texture is bound again, by its GLES
    // name, so that its next draw or upload doesn't land on the backing texture.
    glBindTexture(GL_TEXTURE_2D, gl.boundTexture2d ? textureNamed(gl.boundTexture2d).name : 0);
}

void GL_APIENTRY framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint name)
{
    Context& gl = context();
    if (!gl.started) return;
    // Presence in the map tells a texture-backed colour buffer from a real renderbuffer. The entry
    // is made by renderbufferStorage, so storage has to be set before the buffer is attached.
    auto found = gl.colorRenderbufferTextures.find(name);
    if (found != gl.colorRenderbufferTextures.end())
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, found->second, 0);
    else
        glFramebufferRenderbuffer(target, attachment, renderbufferTarget, name);
}

GLenum GL_APIENTRY checkFramebufferStatus(GLenum target)
{
    // Without a context the answer is a definite failure, so a program that checks the status sees
    // framebuffers as unavailable.
    return context().started ? glCheckFramebufferStatus(target) : GLenum(GL_FRAMEBUFFER_UNSUPPORTED);
}

}  // namespace

Texture* boundTexture(GLenum target)
{
    Context& gl = context();
    GLuint name = target == GL_TEXTURE_CUBE_MAP ? gl.boundTextureCube : gl.boundTexture2d;
    // Name 0 has no record, so null stands for the default texture and callers must handle it.
    // Targets other than the cube map count as 2D.
    if (!name) return nullptr;
    return &textureNamed(name);
}

void deleteAllTextures()
{
    Context& gl = context();
    for (auto& entry : gl.textures)
        if (gl.started) glDeleteTextures(1, &entry.second.name);
    gl.textures.clear();
    // The bindings must be cleared along with the map: boundTexture would otherwise recreate an
    // empty record for a name still marked as bound.
    gl.boundTexture2d = gl.boundTextureCube = 0;
}

void* procAddress(const char* name)
{
    if (!name) return nullptr;
    std::string base = name;
    // A trailing EXT is removed, so glBindFramebufferEXT and glBindFramebuffer return the same
    // function. Names not in the table give null.
    if (base.size() > 3 && base.compare(base.size() - 3, 3, "EXT") == 0) base.resize(base.size() - 3);
    struct Entry {
        const char* name;
        void* function;
    };
    const Entry entries[] = {
        {"glGenFramebuffers", reinterpret_cast<void*>(&genFramebuffers)},
        {"glDeleteFramebuffers", reinterpret_cast<void*>(&deleteFramebuffers)},
        {"glBindFramebuffer", reinterpret_cast<void*>(&bindFramebuffer)},
        {"glGenRenderbuffers", reinterpret_cast<void*>(&genRenderbuffers)},
        {"glDeleteRenderbuffers", reinterpret_cast<void*>(&deleteRenderbuffers)},
        {"glBindRenderbuffer", reinterpret_cast<void*>(&bindRenderbuffer)},
        {"glRenderbufferStorage", reinterpret_cast<void*>(&renderbufferStorage)},
        {"glFramebufferRenderbuffer", reinterpret_cast<void*>(&framebufferRenderbuffer)},
        {"glCheckFramebufferStatus", reinterpret_cast<void*>(&checkFramebufferStatus)},
    };
    for (const Entry& entry : entries)
        if (base == entry.name) return entry.function;
    return nullptr;
}

}  // namespace fixedGl

using namespace fixedGl;

void fixedGlGenTextures(GLsizei n, GLuint* textures)
{
    if (n < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    Context& gl = context();
    if (gl.started) {
        glGenTextures(n, textures);
    } else {
        // Without GLES the names still have to be distinct.
        static GLuint next = 1;
        for (GLsizei i = 0; i < n; ++i) textures[i] = next++;
    }
    // The record is made at once so that the first bind finds it; fixedGlBindTexture would
    // otherwise take the name as never generated and create a second GLES texture for it.
    for (GLsizei i = 0; i < n; ++i) textureNamed(textures[i]);
}

void fixedGlDeleteTextures(GLsizei n, const GLuint* textures)
{
    if (n < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    Context& gl = context();
    for (GLsizei i = 0; i < n; ++i) {
        GLuint name = textures[i];
        auto found = gl.textures.find(name);
        // Zero and unknown names are skipped without an error, as GL does. A name repeated in the
        // array is therefore harmless, since its record is already gone the second time.
        if (name == 0 || found == gl.textures.end()) continue;
        if (gl.started) glDeleteTextures(1, &found->second.name);
        gl.textures.erase(found);
        // A deleted texture is unbound from either target, which returns that target to the
        // default texture.
        if (gl.boundTexture2d == name) gl.boundTexture2d = 0;
        if (gl.boundTextureCube == name) gl.boundTextureCube = 0;
    }
}

void fixedGlBindTexture(GLenum target, GLuint texture)
{
    // When record() takes the call, nothing below runs, the error checks included. The lambda
    // repeats the same call later, so it captures its arguments by value.
    if (record([=] { fixedGlBindTexture(target, texture); })) return;
    Context& gl = context();
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) {
        setError(GL_INVALID_ENUM);
        return;
    }
    GLuint gles = 0;
    if (texture) {
        auto found = gl.textures.find(texture);
        if (found == gl.textures.end()) {
            // GL 1.1 makes a texture for a name never generated; WebGL needs one of its own.
            Texture made;
            if (gl.started) glGenTextures(1, &made.name);
            made.target = target;
            // The record is filed under the program's name while its `name` holds the one GLES
            // handed out, so the two numbers may differ from here on.
            found = gl.textures.emplace(texture, made).first;
        }
        Texture& t = found->second;
        // A generated texture has no kind until its first bind, which fixes it. Binding it to the
        // other target afterwards is an error and leaves the current binding as it was.
        if (t.target == 0) t.target = target;
        if (t.target != target) {
            setError(GL_INVALID_OPERATION);
            return;
        }
        gles = t.name;
    }
    (target == GL_TEXTURE_2D ? gl.boundTexture2d : gl.boundTextureCube) = texture;
    // For texture 0, `gles` is still 0, so this unbinds the target in GLES too.
    bindGles(target, gles);
}

void fixedGlTexParameteri(GLenum target, GLenum pname, GLint param)
{
    if (record([=] { fixedGlTexParameteri(target, pname, param); })) return;
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) {
        setError(GL_INVALID_ENUM);
        return;
    }
    Texture* texture = boundTexture(target);
    if (!texture) return;  // the default texture: nothing the program reads back
    switch (pname) {
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
    case glTextureWrapR:
        if (param != GLint(glClamp) && param != GL_CLAMP_TO_EDGE && param != GL_REPEAT) {
            setError(GL_INVALID_ENUM);
            return;
        }
        // The mode is stored as the program gave it, before glesWrap changes `param`. A program
        // that set GL_CLAMP thus reads GL_CLAMP back, although GLES was given edge clamping.
        if (pname == GL_TEXTURE_WRAP_S) texture->wrapS = param;
        if (pname == GL_TEXTURE_WRAP_T) texture->wrapT = param;
        // WebGL 1 has no third coordinate to wrap; cube maps clamp anyway.
        if (pname == glTextureWrapR) return;
        param = glesWrap(param);
        break;
    case GL_TEXTURE_MIN_FILTER:
        // The four mipmap filters have consecutive values, so a range covers them; the two plain
        // filters lie outside it.
        if (param != GL_NEAREST && param != GL_LINEAR &&
            (param < GL_NEAREST_MIPMAP_NEAREST || param > GL_LINEAR_MIPMAP_LINEAR)) {
            setError(GL_INVALID_ENUM);
            return;
        }
        texture->minFilter = param;
        break;
    case GL_TEXTURE_MAG_FILTER:
        if (param != GL_NEAREST && param != GL_LINEAR) {
            setError(GL_INVALID_ENUM);
            return;
        }
        texture->magFilter = param;
        break;
    default:
        setError(GL_INVALID_ENUM);
        return;
    }
    if (!context().started) return;
    if (target == GL_TEXTURE_CUBE_MAP) glActiveTexture(GL_TEXTURE1);
    glTexParameteri(target, pname, param);
    if (target == GL_TEXTURE_CUBE_MAP) glActiveTexture(GL_TEXTURE0);
}

void fixedGlTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const GLvoid* pixels)
{
    texImage(target, level, internalformat, width, height, border, format, type, pixels);
}

void fixedGlTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                          GLenum format, GLenum type, const GLvoid* pixels)
{
    int face = 0;
    Texture* texture = targetTexture(target, face);
    if (!texture) return;
    std::vector<TextureLevel>& levels = texture->levels[face];
    // The order matters: the level is checked before it's used as an index. The sums are made in
    // 64 bits because an offset near the largest int plus a width would overflow in 32.
    if (level < 0 || size_t(level) >= levels.size() || width < 0 || height < 0 || xoffset < 0 || yoffset < 0 ||
        int64_t(xoffset) + width > levels[size_t(level)].width ||
        int64_t(yoffset) + height > levels[size_t(level)].height) {
        setError(GL_INVALID_VALUE);
        return;
    }
    if (!pixels || width == 0 || height == 0) return;
    std::vector<uint8_t> rgba;
    if (!unpackRgba(width, height, format, type, pixels, rgba)) {
        setError(GL_INVALID_ENUM);
        return;
    }
    TextureLevel& stored = levels[size_t(level)];
    // The new texels are brought to the level's own format, whatever the program sent, since they
    // overwrite part of the stored copy and GLES 2 wants updates in the format the level was
    // created with.
    std::vector<uint8_t> part = fromRgba(rgba, stored.format);
    const size_t n = stored.format == GL_RGBA ? 4 : 3;
    // Copies row by row, as the rectangle may be narrower than the level. In an RGB level 4 wide,
    // offset (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
    for (int y = 0; y < height; ++y)
        std::memcpy(&stored.texels[((size_t(yoffset) + size_t(y)) * size_t(stored.width) + size_t(xoffset)) * n],
                    &part[size_t(y) * size_t(width) * n], size_t(width) * n);
    if (!context().started) return;
    if (target != GL_TEXTURE_2D) glActiveTexture(GL_TEXTURE1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target, level, xoffset, yoffset, width, height, stored.format, GL_UNSIGNED_BYTE, part.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (target != GL_TEXTURE_2D) glActiveTexture(GL_TEXTURE0);
}

void fixedGlCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                           GLsizei height, GLint border)
{
    int face = 0;
    Texture* texture = targetTexture(target, face);
    if (!texture) return;
    if (!validImage(target, level, GLint(internalformat), width, height, border)) return;
    // The pixels travel through memory instead of a GLES copy, because the level's stored texels
    // must match what was uploaded.
    storeLevel(*texture, target, face, level, GLint(internalformat), width, height, readRgba(x, y, width, height));
}

void fixedGlGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, GLvoid* pixels)
{
    int face = 0;
    Texture* texture = targetTexture(target, face);
    if (!texture) return;
    const std::vector<TextureLevel>& levels = texture->levels[face];
    if (level < 0 || size_t(level) >= levels.size()) {
        // A level that was never stored writes nothing to `pixels` and sets no error; only a
        // negative level is reported.
        if (level < 0) setError(GL_INVALID_VALUE);
        return;
    }
    const TextureLevel& stored = levels[size_t(level)];
    // Filling with 255 gives RGB levels an opaque alpha, as the loop then copies three bytes per
    // texel and leaves the fourth.
    std::vector<uint8_t> rgba(size_t(stored.width) * size_t(stored.height) * 4, 255);
    const size_t n = stored.format == GL_RGBA ? 4 : 3;
    for (size_t i = 0; i < size_t(stored.width) * size_t(stored.height); ++i)
        std::memcpy(&rgba[i * 4], &stored.texels[i * n], n);
    packRgba(rgba.data(), stored.width, stored.height, format, type, pixels);
}

void fixedGlGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params)
{
    int face = 0;
    Texture* texture = targetTexture(target, face);
    const TextureLevel* stored = nullptr;
    if (level < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    if (texture && size_t(level) < texture->levels[face].size()) stored = &texture->levels[face][size_t(level)];
    // An unsupported target has already had its error set by targetTexture. A supported one with
    // no texture bound goes on and is answered with the defaults: size 0 and internal format 1.
    if (!texture && target != GL_TEXTURE_2D && !cubeFace(target)) return;
    switch (pname) {
    case glTextureWidth:
        *params = stored ? stored->width : 0;
        return;
    case glTextureHeight:
        *params = stored ? stored->height : 0;
        return;
    case glTextureInternalFormat:
        *params = stored ? stored->internalFormat : 1;
        return;
    default:
        setError(GL_INVALID_ENUM);
    }
}

void fixedGlGetTexParameteriv(GLenum target, GLenum pname, GLint* params)
{
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) {
        setError(GL_INVALID_ENUM);
        return;
    }
    Texture* bound = boundTexture(target);
    // A fresh Texture supplies the initial parameters when texture 0 is bound.
    Texture defaults;
    const Texture& texture = bound ? *bound : defaults;
    switch (pname) {
    case GL_TEXTURE_WRAP_S:
        *params = texture.wrapS;
        return;
    case GL_TEXTURE_WRAP_T:
        *params = texture.wrapT;
        return;
    case GL_TEXTURE_MIN_FILTER:
        *params = texture.minFilter;
        return;
    case GL_TEXTURE_MAG_FILTER:
        *params = texture.magFilter;
        return;
    default:
        setError(GL_INVALID_ENUM);
    }
}

void fixedGlReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels)
{
    // Checked first because readRgba turns the sizes into an allocation.
    if (width < 0 || height < 0) {
        setError(GL_INVALID_VALUE);
        return;
    }
    std::vector<uint8_t> rgba = readRgba(x, y, width, height);
    packRgba(rgba.data(), width, height, format, type, pixels);
}

GLint fixedGluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, const void* data)
{
    // Failures are returned as GLU codes and not through setError. The target test below comes
    // before targetTexture, so that call can't raise a GL error either.
    constexpr GLint gluInvalidValue = 100901, gluInvalidEnum = 100900;
    if (width < 1 || height < 1) return gluInvalidValue;
    if (target != GL_TEXTURE_2D || !baseFormat(internalFormat)) return gluInvalidEnum;
    int face = 0;
    Texture* texture = targetTexture(target, face);
    if (!texture) return gluInvalidEnum;
    std::vector<uint8_t> rgba;
    if (!unpackRgba(width, height, format, type, data, rgba)) return gluInvalidEnum;
    // The nearest powers of two, halved while GL can't hold them.
    int newWidth = nearestPower(width), newHeight = nearestPower(height);
    const int limit = maxTextureSize();
    // Both sides are halved together to keep the proportions, and neither drops below 1. With a
    // limit of 2048, 4096 x 1 becomes 2048 x 1.
    while (newWidth > limit || newHeight > limit) {
        if (newWidth > 1) newWidth /= 2;
        if (newHeight > 1) newHeight /= 2;
    }
    // An image that already has a usable size skips the rescale, so level 0 holds its texels
    // unaltered.
    if (newWidth != width || newHeight != height) rgba = scaleImage(rgba, width, height, newWidth, newHeight);
    int level = 0;
    // Each level is made from the one before it. A 300 x 100 image is rescaled to 256 x 128, then
    // halved to 128 x 64 and on through 2 x 1 to 1 x 1, which is level 8. The test for 1 x 1 comes
    // after storing, so that last level is kept too.
    for (;;) {
        storeLevel(*texture, target, face, level, internalFormat, newWidth, newHeight, rgba);
        if (newWidth == 1 && newHeight == 1) break;
        int w = 0, h = 0;
        rgba = halveImage(rgba, newWidth, newHeight, w, h);
        newWidth = w;
        newHeight = h;
        ++level;
    }
    // Levels an earlier, larger image left below are dropped.
    texture->levels[face].resize(size_t(level) + 1);
    return 0;
}
