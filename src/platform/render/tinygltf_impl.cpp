// tinygltf's implementation, compiled on its own so that the build gives this third-party code no
// sanitizers and no debug info (it is the slowest file of the build otherwise).
#define TINYGLTF_IMPLEMENTATION
#include "platform/render/tiny_gltf_include.h"
