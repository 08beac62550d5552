// The program's entry: the full-screen GLUT window, the callbacks, and the
// engine they reach through one pointer.
#include <GL/freeglut.h>

#include <cstdio>
#include <memory>

#include "control_surface.h"
#include "engine.h"
#include "offline_render.h"

namespace {

morux::Engine *engine = nullptr;

void onDisplay() { engine->display(); }
void onKeyboard(unsigned char key, int x, int y) { engine->keyboard(key, x, y); }
void onSpecial(int key, int x, int y) { engine->special(key, x, y); }
void onMouse(int button, int state, int x, int y) { engine->mouse(button, state, x, y); }
void onMotion(int x, int y) { engine->motion(x, y); }
void onIdle() { glutPostRedisplay(); }

// oglext.lst in the working directory: the driver's extension string, so a
// user's report from a machine we cannot see says what its GL offers.
void writeExtensions()
{
    std::FILE *file = std::fopen("oglext.lst", "w");
    if (!file) return;
    const GLubyte *extensions = glGetString(GL_EXTENSIONS);
    std::fprintf(file, "extensions: %s\n", extensions ? reinterpret_cast<const char *>(extensions) : "");
    std::fclose(file);
}

}  // namespace

int main(int argc, char **argv)
{
    // Read before glutInit, whose own options are none of these: the offline
    // render needs no window and no X server, so GLUT never starts for it.
    const morux::RunOptions options = morux::parseRunOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "morux: %s\n", options.error.c_str());
        return 2;
    }
    if (!options.renderScript.empty()) return morux::runOfflineRender(options);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);

    const int width = glutGet(GLUT_SCREEN_WIDTH);
    const int height = glutGet(GLUT_SCREEN_HEIGHT);
    std::printf("Screen Size = %d x %d \n", width, height);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(0, 0);
    const int window = glutCreateWindow("Moru - Ostrel ");
    glutFullScreen();

    glutDisplayFunc(onDisplay);
    glutKeyboardFunc(onKeyboard);
    glutSpecialFunc(onSpecial);
    glutMouseFunc(onMouse);
    glutMotionFunc(onMotion);
    glutIdleFunc(onIdle);

    writeExtensions();

    static morux::Engine instance(width, height, window, options);
    engine = &instance;
    instance.setSurfaceFactory(morux::ControlSurface::make);
    glutSetWindow(window);
    engine->initialise();
    glutMainLoop();
    return 0;
}
