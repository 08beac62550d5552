// Converts a texture of YCoCg blocks into an RGB target texture on the GPU, by drawing a viewport
// quad through the fragment shader into a framebuffer with target attached. shared() builds one
// converter on first use, with the GL context current, and returns null for good when the
// extensions or the program are missing. convert saves and restores the framebuffers, program,
// active unit, unit 0's texture binding and the viewport, enable and colour state it changes.
#define GL_GLEXT_PROTOTYPES 1
#include "ycocg_converter.h"

#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gl_program.h"

namespace morux {

namespace {

// Each fragment is one texel's centre (the viewport is the texture's size and
// the blocks are sampled nearest), read back as its 8-bit values; division
// truncates towards zero as C's does.
const char *const kFragmentShader = R"(#version 120
uniform sampler2D blocks;
varying vec2 place;
float divided(float value, float scale) { return sign(value) * floor(abs(value) / scale); }
void main()
{
    vec4 texel = floor(texture2D(blocks, place) * 255.0 + 0.5);
    float scale = floor(texel.b / 8.0) + 1.0;
    float co = divided(texel.r - 128.0, scale);
    float cg = divided(texel.g - 128.0, scale);
    float y = texel.a;
    vec3 rgb = clamp(vec3(y + co - cg, y + cg, y - co - cg), 0.0, 255.0);
    gl_FragColor = vec4(rgb / 255.0, 1.0);
}
)";

bool hasExtension(const char *name)
{
    // glGetString returns null without a current context; the search matches any substring of the
    // list.
    const auto *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, name);
}

// Framebuffer objects are core from GL 3.0 on, and an extension before.
bool hasFramebufferObjects()
{
    const auto *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    // atoi reads only the leading major number: "2.1" gives 2, "3.3" gives 3.
    return (version && std::atoi(version) >= 3) || hasExtension("GL_ARB_framebuffer_object");
}

}  // namespace

YCoCgConverter *YCoCgConverter::shared()
{
    // Kept to the end: deleting its GL objects at exit would need the context.
    static YCoCgConverter *const converter = [] {
        auto *made = new YCoCgConverter;
        // On failure the object is deleted and the static stays null, so later calls do not try
        // again.
        if (made->make()) return made;
        delete made;
        return static_cast<YCoCgConverter *>(nullptr);
    }();
    return converter;
}

bool YCoCgConverter::make()
{
    if (!hasExtension("GL_EXT_texture_compression_s3tc") || !hasFramebufferObjects()) return false;
    program_ = linkProgram(kViewportQuadVertexShader, kFragmentShader,
                           "the YCoCg shader (HAP Q is decoded on the CPU)");
    if (program_ == 0) return false;
    GLint previous = 0;
    // The sampler uniform can only be set with the program in use, so the previous program is
    // bound again after it; unit 0 matches the unit that convert binds blocks on.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "blocks"), 0);
    glUseProgram(static_cast<GLuint>(previous));
    glGenFramebuffers(1, &framebuffer_);
    return true;
}

bool YCoCgConverter::convert(GLuint blocks, GLuint target, int width, int height)
{
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, unit = 0, bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // Unit 0 is made active first, so bound records unit 0's texture, the binding that convert
    // replaces and restores.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    // When the framebuffer is incomplete nothing is drawn, the attachment is still removed and
    // false is returned.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // A viewport of the target's size makes each fragment one texel's centre, as the shader
        // expects.
        glViewport(0, 0, width, height);
        for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_CULL_FACE,
                                        GL_STENCIL_TEST, GL_COLOR_LOGIC_OP})
            glDisable(capability);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(program_);
        glBindTexture(GL_TEXTURE_2D, blocks);
        drawViewportQuad();
    }
    // Not left attached: effects sample the texture while other framebuffers are bound.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);

    // Draw and read bindings are restored one by one, since the caller may have had different
    // framebuffers on each.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    // Restores the viewport, the disabled capabilities and the colour mask pushed before the draw.
    glPopAttrib();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(unit));
    glUseProgram(static_cast<GLuint>(program));
    return complete;
}

}  // namespace morux
