#pragma once
// OptionsBuilder: lays out the settings panel under the screen canvas (hidden until the main screen opens
// it), its rows in three sections and the template of a fish row, and wires the buttons to Options.
class GameObject;
class Main;
class Options;

class OptionsBuilder {
 public:
  OptionsBuilder() = delete;
  static Options* Build(GameObject* canvas, Main* main);
};
