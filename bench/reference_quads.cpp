// The renderer's own limit for the frame-loop benchmark: a bare GLUT program
// that draws, per frame, the same number of textured, blended full-view quads
// as morux with every track audible on reelplay, in a full-screen window of
// the same size and with the same GL state (texture objects made as texture
// slots make them, the effect frame's state set-up and matrices, glFinish
// before the swap). It ends after --frames passes, like morux.
//   reference_quads --frames N [--quads Q] [--picture WxH]
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Settings {
    int frames = 200;
    int quads = 16;
    int pictureWidth = 512;
    int pictureHeight = 512;
};

Settings settings;
std::vector<GLuint> textures;
float smax = 1.0f, tmax = 1.0f;
int framesDrawn = 0;

int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

// One RGB texture per quad, made like a texture slot's: linear filters,
// repeat, modulate, three components; the picture fills its lower-left corner.
void createTextures()
{
    const int textureWidth = powerOfTwoAtLeast(settings.pictureWidth);
    const int textureHeight = powerOfTwoAtLeast(settings.pictureHeight);
    smax = static_cast<float>(settings.pictureWidth) / static_cast<float>(textureWidth);
    tmax = static_cast<float>(settings.pictureHeight) / static_cast<float>(textureHeight);
    std::vector<unsigned char> rgb(static_cast<size_t>(settings.pictureWidth) * settings.pictureHeight * 3);
    textures.resize(static_cast<size_t>(settings.quads));
    glGenTextures(settings.quads, textures.data());
    for (int q = 0; q < settings.quads; ++q) {
        unsigned char *p = rgb.data();
        for (int y = 0; y < settings.pictureHeight; ++y)
            for (int x = 0; x < settings.pictureWidth; ++x, p += 3) {
                p[0] = static_cast<unsigned char>(x + q * 16);
                p[1] = static_cast<unsigned char>(y);
                p[2] = static_cast<unsigned char>((x ^ y) + q);
            }
        glBindTexture(GL_TEXTURE_2D, textures[static_cast<size_t>(q)]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, textureWidth, textureHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, settings.pictureWidth, settings.pictureHeight, GL_RGB,
                        GL_UNSIGNED_BYTE, rgb.data());
    }
}

void pushIdentity(GLenum mode)
{
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

void drawQuad(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    pushIdentity(GL_PROJECTION);
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    pushIdentity(GL_MODELVIEW);
    pushIdentity(GL_TEXTURE);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(smax, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(smax, tmax);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, tmax);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    for (GLenum stack : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(stack);
        glPopMatrix();
    }
}

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glEnable(GL_TEXTURE_2D);
    for (GLuint texture : textures) drawQuad(texture);
    glFinish();
    if (++framesDrawn >= settings.frames) std::exit(0);
    glutSwapBuffers();
}

void idle() { glutPostRedisplay(); }

bool parse(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0)
            settings.frames = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--quads") == 0)
            settings.quads = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--picture") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &settings.pictureWidth, &settings.pictureHeight) != 2) return false;
        } else
            return false;
    }
    return argc % 2 == 1 && settings.frames > 0 && settings.quads > 0 && settings.pictureWidth > 0 &&
           settings.pictureHeight > 0;
}

}  // namespace

int main(int argc, char **argv)
{
    glutInit(&argc, argv);
    if (!parse(argc, argv)) {
        std::fprintf(stderr, "usage: reference_quads --frames N [--quads Q] [--picture WxH]\n");
        return 2;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutInitWindowPosition(0, 0);
    glutCreateWindow("reference quads");
    glutFullScreen();
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    std::fprintf(stderr, "reference_quads: GL renderer %s\n", glGetString(GL_RENDERER));
    createTextures();
    glutMainLoop();
    return 0;
}
