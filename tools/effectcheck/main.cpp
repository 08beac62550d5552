// effectcheck LIB.so [FRAMES]: checks an effect library against the effect
// interface (include/moruChanData.h) before it goes into a bank: it loads and
// binds it as morux does, runs init, sim and draw over a few frames on every
// channel in a hidden window, and prints each rule with ok or FAIL and a
// verdict. Exit status 0 when every rule holds, 1 when one does not, 2 on a
// usage error. Needs a display (under Xvfb: xvfb-run effectcheck LIB.so).
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect_check.h"

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: effectcheck LIB.so [FRAMES]\n");
        return 2;
    }
    const int frames = argc == 3 ? std::atoi(argv[2]) : 4;
    if (frames < 1) {
        std::fprintf(stderr, "effectcheck: FRAMES must be 1 or more\n");
        return 2;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ALPHA);
    glutInitWindowSize(128, 128);
    glutCreateWindow("effectcheck");
    glutHideWindow();

    const morux::CheckReport report = morux::checkEffectLibrary(argv[1], frames);
    for (const morux::CheckFinding &finding : report.findings)
        std::printf("%s %s\n", finding.passed ? "ok  " : "FAIL", finding.what.c_str());
    const bool passed = report.passed();
    std::printf("effectcheck: %s: %s\n", argv[1], passed ? "PASS" : "FAIL");
    return passed ? 0 : 1;
}
