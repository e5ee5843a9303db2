#pragma once
// What the current context's window system offers for presenting part of a frame.

// The age of the window's back buffer (EXT_buffer_age of GLX or EGL): 1 when it holds the frame presented
// last, 2 the one before, and so on; 0 when its content is unknown (or the extension is missing), so the
// whole window must be drawn.
int GlBackBufferAge();
// True when rectangles of the back buffer can be copied to the window without a swap (GLX's
// MESA_copy_sub_buffer); the back buffer then keeps its content.
bool GlCanCopySubBuffer();
// Copies a rectangle of the back buffer (origin bottom-left) to the window.
void GlCopySubBuffer(int x, int y, int width, int height);
