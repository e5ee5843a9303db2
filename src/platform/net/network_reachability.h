#pragma once
// The host's network state as the device reports it: reachable only when some interface other than
// loopback is up, running, has an address and carries a route (a default route or any other).
bool HasRoutedNetworkInterface();
