#pragma once
// SaveBatch: the writes of one change of several stored values, written together. Inside the scope every
// write updates memory only; when the outermost scope ends the save file is rewritten once, so a crash at any
// moment leaves all of the change or none of it. Nested scopes join the outer one. A scope left by an
// exception drops every write of the batch, in memory too (the values read back as they were stored).
//
//   { SaveBatch batch; DataManager::feed_bonus_date = now; DataManager::UserGold += 300; }
//
// Main thread only, like the store.
#include <exception>

class SaveBatch {
 public:
  SaveBatch();
  // Commits (or rolls back when unwinding); a failing commit throws SaveFileError like a single write.
  ~SaveBatch() noexcept(false);
  SaveBatch(const SaveBatch&) = delete;
  SaveBatch& operator=(const SaveBatch&) = delete;

 private:
  int exceptions_;
};
