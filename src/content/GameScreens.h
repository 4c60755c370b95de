#pragma once
// The game's own screens on top of the screen kit: the screen classes (GameScreen, WinScreen,
// LoseScreen, CompleteGameScreen, CheatScreen, LoaderScreen) wired to the widgets of their
// content/screens/*.json files by name, their animators (the looks behind the triggers), and
// the chunk map's shape and marker templates.

// Registers the screen classes and templates; call before the first screen opens.
void RegisterGameScreens();
