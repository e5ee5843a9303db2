// The one definition of stb_vorbis in the program, compiled on its own without sanitizers (third-party code).
#include "platform/audio/stb_vorbis_include.h"
