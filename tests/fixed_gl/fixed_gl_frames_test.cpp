// The program's code compiled against the layer's GL/gl.h draws on Mesa's
// GLES 2 through the layer; its frames are compared with the same frames
// from Mesa's fixed-function GL (fixed_gl_reference_frames, run first), and
// its answers to the state questions with desktop GL's.
//
// Tolerance, per frame at 800 x 600: a pixel is off when one channel differs
// by more than 24; at most 1% of the pixels may be off and the mean channel
// difference must stay at or below 1. On a mismatch the frame got is written
// beside the reference as <name>.got.png.
#include "fixed_gl/fixed_gl.h"
#include "frame_shots.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

// Names the shot in test output instead of its bytes.
void PrintTo(const FrameShot& shot, std::ostream* out) { *out << shot.name; }

namespace {

constexpr int offChannel = 24;
constexpr double maxOffShare = 0.01;
constexpr double maxMeanDifference = 1.0;

std::string referenceFolder() { return LUMIVANE_FIXED_GL_REFERENCE; }

// Draws through the layer on an OpenGL ES 2.0 context made for the window the
// platform opened (SDL's offscreen driver on EGL).
class EsContext : public ::testing::Environment {
public:
    static EsContext* made;
    SDL_Window* window = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(openShotWindow());
        made = this;
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0) << SDL_GetError();
        std::string cause;
        ASSERT_TRUE(fixedGl::start(cause)) << cause;
        started = true;
    }
    void TearDown() override
    {
        if (started) fixedGl::stop();
        if (context) SDL_GL_DeleteContext(context);
    }

    SDL_GLContext context = nullptr;
    bool started = false;
};
EsContext* EsContext::made = nullptr;

// Empty when the frames agree within the tolerance, otherwise the figures.
std::string compareFrames(const Picture& got, const Picture& reference, double& mean, double& share)
{
    if (got.width != reference.width || got.height != reference.height)
        return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + " against " +
               std::to_string(reference.width) + "x" + std::to_string(reference.height);
    size_t pixels = size_t(got.width) * size_t(got.height), off = 0;
    double total = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            int difference = std::abs(int(got.rgb[3 * i + c]) - int(reference.rgb[3 * i + c]));
            total += difference;
            worst = std::max(worst, difference);
        }
        if (worst > offChannel) ++off;
    }
    share = double(off) / double(pixels);
    mean = total / double(3 * pixels);
    if (share <= maxOffShare && mean <= maxMeanDifference) return "";
    return std::to_string(off) + " pixels off (" + std::to_string(share * 100) + "%), mean difference " +
           std::to_string(mean);
}

class FixedGlFrames : public ::testing::TestWithParam<FrameShot> {};

TEST_P(FixedGlFrames, MatchMesasFixedFunctionFrame)
{
    const FrameShot& shot = GetParam();
    Picture reference;
    std::string referencePath = referenceFolder() + "/" + shot.name + ".png";
    ASSERT_TRUE(readPng(referencePath, reference)) << "no reference frame " << referencePath;
    Picture got = drawShot(shot);
    ASSERT_GT(got.width, 0) << "the Scene was not built";
    double mean = 0, share = 0;
    std::string mismatch = compareFrames(got, reference, mean, share);
    RecordProperty("mean_difference", std::to_string(mean));
    RecordProperty("share_off", std::to_string(share));
    std::printf("%s: mean difference %.3f, %.3f%% of the pixels off\n", shot.name, mean, share * 100);
    if (!mismatch.empty()) {
        std::string output = referenceFolder() + "/" + shot.name + ".got.png";
        writePng(output, got);
        ADD_FAILURE() << shot.name << ": " << mismatch << "; the frame got is " << output << ", the reference "
                      << referencePath;
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, FixedGlFrames, ::testing::ValuesIn(frameShots, frameShots + frameShotCount),
                         [](const ::testing::TestParamInfo<FrameShot>& info) { return std::string(info.param.name); });

TEST(FixedGlState, AnswersAsDesktopGl)
{
    std::ifstream file(referenceFolder() + "/state_answers.txt");
    ASSERT_TRUE(file) << "no reference answers";
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) expected.push_back(line);
    std::vector<std::string> got = stateAnswers();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

// The framebuffer-object functions the program looks up: a colour buffer
// asked for as GL_RGBA8 (a texture underneath on WebGL 1) reads back exactly.
TEST(FixedGlFramebuffer, EightBitColourBufferReadsBackExactly)
{
    using GenNames = void (*)(GLsizei, GLuint*);
    using DeleteNames = void (*)(GLsizei, const GLuint*);
    using BindName = void (*)(GLenum, GLuint);
    using Storage = void (*)(GLenum, GLenum, GLsizei, GLsizei);
    using Attach = void (*)(GLenum, GLenum, GLenum, GLuint);
    using Status = GLenum (*)(GLenum);
    auto genFramebuffers = reinterpret_cast<GenNames>(fixedGl::procAddress("glGenFramebuffers"));
    auto deleteFramebuffers = reinterpret_cast<DeleteNames>(fixedGl::procAddress("glDeleteFramebuffersEXT"));
    auto bindFramebuffer = reinterpret_cast<BindName>(fixedGl::procAddress("glBindFramebuffer"));
    auto genRenderbuffers = reinterpret_cast<GenNames>(fixedGl::procAddress("glGenRenderbuffers"));
    auto deleteRenderbuffers = reinterpret_cast<DeleteNames>(fixedGl::procAddress("glDeleteRenderbuffers"));
    auto bindRenderbuffer = reinterpret_cast<BindName>(fixedGl::procAddress("glBindRenderbuffer"));
    auto storage = reinterpret_cast<Storage>(fixedGl::procAddress("glRenderbufferStorage"));
    auto attach = reinterpret_cast<Attach>(fixedGl::procAddress("glFramebufferRenderbuffer"));
    auto status = reinterpret_cast<Status>(fixedGl::procAddress("glCheckFramebufferStatus"));
    ASSERT_TRUE(genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
                bindRenderbuffer && storage && attach && status);
    EXPECT_EQ(fixedGl::procAddress("glBegin"), nullptr);

    GLuint buffers[2] = {0, 0}, framebuffer = 0;
    genRenderbuffers(2, buffers);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    storage(GL_RENDERBUFFER, GL_RGBA8, 37, 21);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 37, 21);
    bindRenderbuffer(GL_RENDERBUFFER, 0);
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    EXPECT_EQ(status(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer);

    glViewport(0, 0, 37, 21);
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    unsigned char pixel[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(36, 20, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(pixel[0], 0x33);
    EXPECT_EQ(pixel[1], 0x66);
    EXPECT_EQ(pixel[2], 0x99);

    bindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteFramebuffers(1, &framebuffer);
    deleteRenderbuffers(2, buffers);
    glClearColor(0, 0, 0, 0);
    glViewport(0, 0, frameWidth, frameHeight);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Without a current context the layer does not start, and says which step failed.
TEST(FixedGlStart, NamesTheStepThatFailed)
{
    EsContext& es = *EsContext::made;
    ASSERT_EQ(SDL_GL_MakeCurrent(es.window, nullptr), 0);
    std::string cause;
    EXPECT_FALSE(fixedGl::start(cause));
    EXPECT_NE(cause.find("the vertex shader could not be made"), std::string::npos) << cause;
    ASSERT_EQ(SDL_GL_MakeCurrent(es.window, es.context), 0);
    cause.clear();
    EXPECT_TRUE(fixedGl::start(cause)) << cause;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EsContext);
    return RUN_ALL_TESTS();
}
