#include "state/save_batch.h"

#include "platform/storage/save_file.h"
#include "state/stored_value.h"

namespace sv = stored_value_detail;

SaveBatch::SaveBatch() : exceptions_(std::uncaught_exceptions()) {
  sv::Store().BeginBatch();
}

SaveBatch::~SaveBatch() noexcept(false) {
  SaveFile& file = sv::Store();
  if (std::uncaught_exceptions() > exceptions_) {
    if (file.batchDepth() > 0) {
      file.RollbackBatch();
      sv::Invalidate();  // the values in memory go back to what the file holds
    }
    return;
  }
  file.CommitBatch();
}
