#pragma once
// Builds the first scene from content/scenes/main.json: the game camera and the GameManager
// with its two manager lists. False when the file is missing or malformed.
bool BuildMainScene();
