// The shader programs of the engine's own GL passes (the blend modes'
// composition, the HAP Q colour conversion): compiling and linking with the
// reason on stderr, and the vertex shader of a pass over the whole viewport.
//
// Threads: main thread only, with the GL context current.
#pragma once

#include <GL/gl.h>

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

}  // namespace morux
