#pragma once
// A real GL 3.3 core context for tests: X under Xvfb, else EGL "offscreen", without the driver's worker threads.
//
//   if (!MakeGlContext(64, 64)) GTEST_SKIP() << "no GL 3.3 context here";
//
// Makes current a hidden window of that size, whose back buffer is the default framebuffer, with the one
// context of the process: GL objects a test keeps (a renderer's programs, textures) stay valid when the tests
// run one after another in one process, whatever window size each asks for. Windows and context stay until
// the process ends: unloading the driver early makes its allocations look like leaks. False where there is no
// such context.
bool MakeGlContext(int width, int height);
