/*
 * Sets up the single GL window that tests draw into and reads its back buffer back. ensureGlWindow
 * must run before readBackBuffer so that a context is current.
 */
#include "gl_context.h"

#include <GL/freeglut.h>

namespace morux_test {

void ensureGlWindow(int width, int height)
{
    // Zero means no window yet. The id is static, so glutInit and window creation happen once per
    // process; later calls only resize that window and reset the viewport.
    static int window = 0;
    if (window == 0) {
        int argc = 1;
        char name[] = "morux-test";
        char *argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ALPHA);
        glutInitWindowSize(width, height);
        window = glutCreateWindow("morux-test");
    }
    glutSetWindow(window);
    glutReshapeWindow(width, height);
    glViewport(0, 0, width, height);
}

std::vector<Rgba> readBackBuffer(int width, int height)
{
    std::vector<Rgba> pixels(static_cast<size_t>(width) * height);
    glFinish();
    glReadBuffer(GL_BACK);
    // An alignment of 1 packs rows at exactly width * 4 bytes, which matches the size of the
    // vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace morux_test
