// A fixture for tests of the window and the main loop: the fake platform
// started headless, the shell's globals at their start values, and whatever a
// test leaves behind released afterwards.
#pragma once

#include "app/gl_window.h"
#include "core/input.h"
#include "core/load_error.h"
#include "core/settings.h"
#include "core/window_handles.h"
#include "platform/platform_fake.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

struct ExpectedBox {
    std::string text;
    std::string caption;
    unsigned flags;
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platformStart(true));
        fakeReset();
        resetShell();
    }

    void TearDown() override
    {
        fakeReset();
        if (scene) {
            delete scene;
            scene = nullptr;
        }
        if (hWnd || hRC || hDC) destroyGLWindow();
        // A declined fullscreen mode leaves the class registered.
        unregisterWindowClass("OpenGL", platformInstance());
        Message message;
        while (peekMessage(message)) {}
        resetShell();
    }

    static void resetShell()
    {
        clearKeys();
        active = true;
        fullscreen = false;
        loadError = 0;
        hInstance = platformInstance();
        screenWidth = 800;
        screenHeight = 600;
        colorBits = 16;
        englishText = true;
    }

    static void expectBoxes(const std::vector<ExpectedBox>& expected)
    {
        const auto& boxes = fakeMessageBoxes();
        ASSERT_EQ(boxes.size(), expected.size()) << (boxes.empty() ? "" : "first: " + boxes[0].text);
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(boxes[i].text, expected[i].text);
            EXPECT_EQ(boxes[i].caption, expected[i].caption);
            EXPECT_EQ(boxes[i].flags, expected[i].flags);
            EXPECT_FALSE(boxes[i].hasOwner);
        }
    }

    // The call log from the first entry equal to `from` on.
    static std::vector<std::string> callsFrom(const std::string& from)
    {
        const auto& log = fakeCallLog();
        auto start = std::find(log.begin(), log.end(), from);
        return std::vector<std::string>(start, log.end());
    }

    static int countCalls(const std::string& name)
    {
        const auto& log = fakeCallLog();
        return int(std::count(log.begin(), log.end(), name));
    }

    // True when the class "OpenGL" is free, that is unregistered.
    static bool classIsFree()
    {
        WindowClass probe{};
        probe.size = sizeof(WindowClass);
        probe.windowProc = windowProc;
        probe.instance = platformInstance();
        probe.className = "OpenGL";
        if (!registerWindowClass(probe)) return false;
        unregisterWindowClass("OpenGL", platformInstance());
        return true;
    }

    static void expectNothingLeft()
    {
        EXPECT_EQ(scene, nullptr);
        EXPECT_EQ(hWnd, nullptr);
        EXPECT_EQ(hDC, nullptr);
        EXPECT_EQ(hRC, nullptr);
        EXPECT_TRUE(classIsFree());
    }
};
