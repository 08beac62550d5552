/*
 * Builds a windowless desktop OpenGL context through EGL's Mesa surfaceless platform and draws
 * into a framebuffer object backed by renderbuffers. create() runs open(), which stores the
 * display and the context as soon as each exists, so the destructor can release a partly built
 * state when a later step fails and create() drops the object. The framebuffer stays bound for
 * drawing, and readPixels() reads it back with tightly packed rows.
 */
#include "headless_gl.h"

// Makes the GL headers declare the framebuffer and renderbuffer functions directly, so they can be
// called without loading pointers.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace morux {

std::unique_ptr<HeadlessGl> HeadlessGl::create(int width, int height, std::string *error)
{
    std::unique_ptr<HeadlessGl> gl(new HeadlessGl(width, height));
    if (!gl->open(error)) return nullptr;
    return gl;
}

bool HeadlessGl::open(std::string *error)
{
    const auto fail = [error](const std::string &cause) {
        if (error) *error = "headless GL: " + cause;
        return false;
    };
    // eglGetPlatformDisplayEXT is an extension entry point, so it is looked up at run time rather
    // than linked.
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("this EGL has no eglGetPlatformDisplayEXT (install libegl1-mesa)");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail("Mesa's surfaceless EGL platform is not available");
    if (!eglInitialize(display, nullptr, nullptr)) return fail("eglInitialize failed on the surfaceless platform");
    display_ = display;
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL offers no desktop OpenGL");
    const EGLint configWanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs < 1)
        config = nullptr;  // EGL_KHR_no_config_context: the framebuffer object decides the format
    // The default context: a compatibility profile, as the engine draws with
    // the fixed-function pipeline.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("cannot create an OpenGL context");
    context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return fail("cannot make the context current without a surface");

    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    // A combined depth and stencil buffer, attached at the single depth-stencil point below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return fail("no " + std::to_string(width_) + "x" + std::to_string(height_) +
                    " framebuffer (too large for this GL?)");
    // Drawing and reading both go to the colour attachment, so whatever is drawn is what
    // readPixels and other reads of the read buffer see.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width_, height_);
    return true;
}

HeadlessGl::~HeadlessGl()
{
    // GL objects are deleted only while the context exists, and before it is unbound and
    // destroyed.
    if (context_) {
        if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
        if (colour_) glDeleteRenderbuffers(1, &colour_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }
    if (display_) eglTerminate(display_);
}

void HeadlessGl::readPixels(uint8_t *rgba) const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Rows are packed with no padding, so the output is exactly width * height * 4 bytes for any
    // width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

std::string HeadlessGl::renderer() const
{
    const GLubyte *name = glGetString(GL_RENDERER);
    // glGetString returns null on error, so the name falls back.
    return name ? reinterpret_cast<const char *>(name) : "unknown";
}

}  // namespace morux
