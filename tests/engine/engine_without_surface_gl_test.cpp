// The engine library alone (this test links morux_core, not morux_gui): an
// engine given no control-surface factory starts on the staged resources,
// runs display passes, routes what the keyboard sends through the frame list
// and takes mouse input with no surface to hand it to.
#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine.h"
#include "fixture_folder.h"
#include "gl_context.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

TEST(EngineWithoutSurface, RunsDisplayPassesAndRoutesTheKeyboard)
{
    morux_test::ensureGlWindow(kWidth, kHeight);
    // The staged working directory, entry by entry, so that nothing the
    // engine writes lands in the stage.
    morux_test::FixtureFolder folder;
    for (const auto &entry : std::filesystem::directory_iterator(MORUX_STAGE))
        std::filesystem::create_symlink(entry.path(), folder.path(entry.path().filename().string()));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.root());

    // Kept for the process: the engine is built for the life of the program.
    static morux::Engine *engine = new morux::Engine(kWidth, kHeight, glutGetWindow(), morux::RunOptions{});
    testing::internal::CaptureStdout();
    engine->initialise();
    engine->display();
    engine->mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 100);
    engine->motion(120, 110);
    engine->mouse(GLUT_LEFT_BUTTON, GLUT_UP, 120, 110);
    engine->keyboard('a', 0, 0);
    engine->display();
    const std::string printed = testing::internal::GetCapturedStdout();
    std::filesystem::current_path(previous);

    EXPECT_TRUE(engine->toggles().guiShown);
    EXPECT_GT(engine->regions().count, 1) << "the 1024x768 layout has the output and the surface's screen";
    // The key's restart (controller 25 on channel 16), routed and echoed on the console.
    bool restartRouted = false;
    for (int row = 0; row < engine->console().rows(); ++row)
        restartRouted = restartRouted || std::string(engine->console().line(row)) == "bf 25 127";
    EXPECT_TRUE(restartRouted);
    EXPECT_NE(printed.find("Reading Screen Layout File"), std::string::npos);
    EXPECT_EQ(printed.find("TRACKVIEW"), std::string::npos) << "no surface layout was read";
}

}  // namespace
