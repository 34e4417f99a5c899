#pragma once

/** True when an OpenGL context can be made for the editor's windows. On Linux
    this asks GLX for a frame-buffer configuration like the framework's default
    pixel format; where there is none (no GL driver), attaching a context would
    make the framework move a window that was never created, an X error that
    ends the host. Message thread; the answer is kept for the process. */
bool canMakeOpenGlContext();
