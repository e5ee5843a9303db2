#pragma once
// What a run starts with: the game's main scene, or the demo the command line names.
#include "app/demo_registry.h"
#include "app/options.h"

// The demo named by --demo (nullptr when there is none). False, after saying why on stderr, for an unknown
// name.
bool FindDemo(const LaunchOptions& options, const DemoRegistry::Builder*& demo);
// Builds the demo or else the main scene in the active scene.
void BuildStartScene(const LaunchOptions& options, const DemoRegistry::Builder* demo);
