// A GLUT program that allocates in a known way in every display pass, so the
// allocation counter's charging rule can be checked:
//   alloc_probe MODE FRAMES
//   none   allocates nothing
//   new    one operator new from this program
//   strdup one allocation that libc makes for this program
//   gl     a texture created and deleted: Mesa's allocations, not the program's
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *mode = "none";
int frames = 0;
int framesDrawn = 0;
volatile char sink;
char *volatile kept;  // keeps the compiler from eliding the new/delete pair

void allocateAsAsked()
{
    if (std::strcmp(mode, "new") == 0) {
        kept = new char[64];
        delete[] kept;
    } else if (std::strcmp(mode, "strdup") == 0) {
        char *copy = strdup("probe");
        sink = copy[0];
        std::free(copy);
    } else if (std::strcmp(mode, "gl") == 0) {
        static unsigned char pixels[64 * 64 * 4];
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glDeleteTextures(1, &texture);
    }
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    allocateAsAsked();
    glFinish();
    if (++framesDrawn >= frames) std::exit(0);
    glutSwapBuffers();
}

void idle() { glutPostRedisplay(); }

}  // namespace

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: alloc_probe none|new|strdup|gl FRAMES\n");
        return 2;
    }
    mode = argv[1];
    frames = std::atoi(argv[2]);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(64, 64);
    glutCreateWindow("alloc probe");
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutMainLoop();
    return 0;
}
