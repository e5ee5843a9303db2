#pragma once
// The age of the window's back buffer (EXT_buffer_age of GLX or EGL): 1 when it holds the frame presented
// last, 2 the one before, and so on; 0 when its content is unknown (or the extension is missing), so the
// whole window must be drawn. Asks the current context's window system.
int GlBackBufferAge();
