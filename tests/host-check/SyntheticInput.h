#pragma once

#include <memory>

namespace test_input
{
/** Mouse and keyboard input made by the X server itself (the XTest extension), so that
    it reaches whichever window is under the pointer or has the focus, as a user's would:
    the plug-in's own window inside the host's included. Linux only. */
class SyntheticInput
{
public:
    SyntheticInput();
    ~SyntheticInput();

    /** False without an X display or without XTest on it. */
    bool isAvailable() const noexcept;

    void moveTo (int screenX, int screenY);
    void button (int number, bool down);
    /** A key by its X name: "Tab", "Up", "Shift_L"... */
    void key (const char* keyName, bool down);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace test_input
