#pragma once
// The level's pool of floating labels.
#include "gameplay/ExtendetPool.h"
#include "gameplay/UiAnnouncer.h"

class UiAnnouncerPool : public ExtendetPool<UiAnnouncer> {
public:
    using ExtendetPool<UiAnnouncer>::ExtendetPool;
};
