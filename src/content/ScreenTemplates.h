#pragma once
// Screen templates built from data: every content/screens/<name>.json (except ui.json, the
// screen manager's own file) becomes the template its "template" field names. A screen file
// describes a tree of kit widgets (see docs/screens.md), the screen's type and class, and its
// show and hide tweens.
//
// A screen class of another part of the game plugs in with RegisterScreenComponent: its
// factory runs on the built tree, adds the screen component and wires it to the widgets,
// which it finds by name.
#include <functional>
#include <string>

#include "platform/assets/Json.h"

class BaseScreen;
class GameObject;
class Transform;

using ScreenComponentFactory = std::function<BaseScreen*(GameObject& root)>;
void RegisterScreenComponent(const std::string& className, ScreenComponentFactory factory);

// Builds one widget (and its children) from a JSON node under `parent`.
GameObject* BuildUiNode(const Json& node, Transform* parent, JsonReader& reader);
// Builds a whole screen from its file into `root` (already created and named).
bool BuildScreen(GameObject& root, const std::string& relativeFile);
// Registers every screen file's template and the "UiManager" template (content/screens/ui.json).
void RegisterUiTemplates();
