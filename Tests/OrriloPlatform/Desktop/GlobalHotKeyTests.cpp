/*
 * Checks that, off X11, GlobalHotKey refuses to register a combination and reports nothing held,
 * while installing and removing a handler still work.
 */
#include "OrriloPlatform/Desktop/GlobalHotKey.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Handler that counts presses in the int passed as userData and reports noErr.
int countPress(void* userData)
{
    ++*static_cast<int*>(userData);
    return GlobalHotKey::noErr;
}

} // namespace

TEST(GlobalHotKey, WithoutX11RegistrationFailsAndNothingIsHeld)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "runs without an X connection";
    GlobalHotKey hotKey;
    EXPECT_EQ(hotKey.registerHotKey(0x32, Qt::ControlModifier | Qt::ShiftModifier), GlobalHotKey::eventInternalErr);
    EXPECT_FALSE(hotKey.isRegistered());
    int presses = 0;
    EXPECT_EQ(hotKey.installHandler(countPress, &presses), GlobalHotKey::noErr);
    EXPECT_TRUE(hotKey.hasHandler());
    hotKey.removeHandler();
    EXPECT_FALSE(hotKey.hasHandler());
}
