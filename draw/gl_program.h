// The shader programs of morux's own GL passes (the blend modes'
// composition, the HAP Q colour conversion, the recording's YUV planes):
// compiling and linking with the reason on stderr, and the vertex shader of a
// pass over the whole viewport.
//
// Threads: main thread only, with the GL context current.
#pragma once

#include <GL/gl.h>

#include <initializer_list>

namespace morux {

// For a quad drawn with glVertex2f at (-1, -1) to (1, 1), ignoring the
// matrices; the varying "place" runs from (0, 0) to (1, 1) across it.
extern const char *const kViewportQuadVertexShader;
// Draws that quad.
void drawViewportQuad();

// The linked program of the two GLSL sources; 0 when either does not compile
// or they do not link, said on stderr with what (e.g. "the blend mode
// shader") and the compiler's log.
GLuint linkProgram(const char *vertexSource, const char *fragmentSource, const char *what);
// The same with a fragment shader made of parts (e.g. a shared head and one
// of several mains), joined in order as glShaderSource joins them.
GLuint linkProgram(const char *vertexSource, std::initializer_list<const char *> fragmentParts, const char *what);

}  // namespace morux
