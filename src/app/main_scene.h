#pragma once
// The game's one scene: every service and screen object, built in the active scene.
void BuildMainScene();
