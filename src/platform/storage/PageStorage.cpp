#include "platform/storage/PageStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// page.js mounts IndexedDB at /save and schedules the copies (Module.ricochetSaves).
EM_JS(void, rc_page_saves_committed, (), {
    if (Module.ricochetSaves) Module.ricochetSaves.committed();
});

void PageStorage::CommitHappened() { rc_page_saves_committed(); }
const char* PageStorage::PersistentFolder() { return "/save"; }
#else
void PageStorage::CommitHappened() {}
const char* PageStorage::PersistentFolder() { return nullptr; }
#endif
