// GuiTestMain.cpp - runs the GUI tests inside one application object, off screen.
#include <gtest/gtest.h>

#include "app/Application.h"

int main(int argc, char** argv)
{
    // Test discovery runs the program outside ctest's environment, so it needs the default as well.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    Lexigraf::Application application(argc, argv);
    return RUN_ALL_TESTS();
}
