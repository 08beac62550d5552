// Compiles and links GLSL programs and reports a failure on stderr under a caller's label,
// together with the compiler log. linkProgram compiles the vertex shader first and compiles the
// fragment shader only when that succeeds. It then links both and deletes the shader objects.
// drawViewportQuad issues the four corners that kViewportQuadVertexShader maps to clip space
// unchanged, with a 0 to 1 varying across them.
#define GL_GLEXT_PROTOTYPES 1
#include "gl_program.h"

#include <GL/glext.h>

#include <cstdio>

namespace morux {

const char *const kViewportQuadVertexShader = R"(#version 120
varying vec2 place;
void main()
{
    place = gl_Vertex.xy * 0.5 + 0.5;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
)";

void drawViewportQuad()
{
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
}

namespace {

GLuint compile(GLenum kind, std::initializer_list<const char *> parts, const char *what)
{
    const GLuint shader = glCreateShader(kind);
    // A null length array makes GL read each part up to its terminating zero and join the parts in
    // order.
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.begin(), nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log is cut to 511 characters plus its terminator.
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "morux: %s does not compile: %s\n", what, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GLuint linkProgram(const char *vertexSource, const char *fragmentSource, const char *what)
{
    return linkProgram(vertexSource, {fragmentSource}, what);
}

GLuint linkProgram(const char *vertexSource, std::initializer_list<const char *> fragmentParts, const char *what)
{
    const GLuint vertex = compile(GL_VERTEX_SHADER, {vertexSource}, what);
    // When the vertex shader fails, the fragment shader is never compiled, so fragment == 0 covers
    // both failures.
    const GLuint fragment = vertex != 0 ? compile(GL_FRAGMENT_SHADER, fragmentParts, what) : 0;
    if (fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders stay attached to the program, and GL keeps them until the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::fprintf(stderr, "morux: %s does not link\n", what);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace morux
