#pragma once
// How a model looks on the preview stage: only the item itself, without the labels it carries
// in the level (a cannon's ball count), lit from the front by a soft fill in its own colours.
class GameObject;

void DressPreviewModel(GameObject* model);
