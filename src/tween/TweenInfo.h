#pragma once
// One entry of a designer sequence: a tween and when it starts on the sequence's timeline.
#include "platform/scene/Object.h"

class MTween;

class TweenInfo {
public:
    float delay = 0;
    Ref<MTween> tween;            // may be empty: the entry is skipped
    float animationDuration = 0;  // editor display only
    float progressBar = 0;        // editor display only
};
