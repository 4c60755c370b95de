#pragma once
// Saves in the browser: the save folder is an in-memory file system that the page copies to
// IndexedDB. A commit asks for a copy soon after (the page batches the requests of a moment
// into one); on the desktop the file system is the disk and these do nothing.
namespace PageStorage {
// A store commit happened: copy the save folder to IndexedDB shortly.
void CommitHappened();
// The folder the page keeps across reloads ("/save", loaded from IndexedDB before main).
const char* PersistentFolder();
}  // namespace PageStorage
