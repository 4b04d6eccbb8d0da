// Whether the X server that DISPLAY names answers. Qt aborts the process when
// the display it is given cannot be opened (a stale variable, ssh without
// forwarding, a server that has gone); the launcher asks first, with the
// same library and authorisation Qt's X11 platform uses, so that it can say
// what works instead.
#pragma once

namespace ostrel::app {

// True when DISPLAY names a server that accepts a connection from this
// process; false when it is unset, malformed or nothing answers there.
bool XDisplayAnswers();

}  // namespace ostrel::app
