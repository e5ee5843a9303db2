#pragma once
// Every game folder's statics back to how a fresh process has them, and the hooks uninstalled. The test
// fixture calls it for each test, so a test binary passes when run directly or repeated, not only with one
// process per test. Add a new static's reset to its class's Reset() and that class here.
void ResetGameStatics();
