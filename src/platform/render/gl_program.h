#pragma once
// GlLinkProgram: compiles and links a GLSL program for the GL backends (the 3D renderer and the UI pass).
// Returns 0 when either shader fails to compile or the program fails to link; the reason goes to the log
// as an error line that names the owner.
unsigned GlLinkProgram(const char* vertexSource, const char* fragmentSource, const char* owner);

// Counts GL contexts: the 3D renderer calls GlNewContext when it is made for a context, so that shared GL
// objects of other backends (the UI pass) are made again instead of naming objects of a context that is gone.
void GlNewContext();
unsigned GlContextGeneration();
