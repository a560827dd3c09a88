// Launch at login as the desktop knows it: whether the application starts with the user's session.
#pragma once

class LoginItems
{
public:
    // True when the user's session starts this application's executable.
    static bool enabled();
    // Adds the application to the session's start-up (true) or removes it (false).
    static void setEnabled(bool enable);
};
