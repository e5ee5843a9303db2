/*
 * Runs one upload, download or delete of the save file as a coroutine: it builds an HTTP request,
 * waits for a background exchange and turns the answer into done, error and errorCode. The three
 * tasks start with Begin and share the Exchange step, which ends in Finish. Upload reads the local
 * file before that step; Download writes it afterwards and can replace a good outcome with a
 * failure. The results sit in members, so one client carries one request at a time.
 */
#include "cloud/cloud_file_client.h"

#include "platform/storage/save_file.h"
#include "state/data_manager.h"

namespace {
void ApplyLimits(HttpRequest& r) {
  r.caFile = CloudFileClient::caFile;
  r.connectTimeoutSeconds = CloudFileClient::limits.connectTimeoutSeconds;
  r.totalTimeoutSeconds = CloudFileClient::limits.totalTimeoutSeconds;
  r.lowSpeedSeconds = CloudFileClient::limits.lowSpeedSeconds;
  r.maxResponseBytes = CloudFileClient::limits.maxResponseBytes;
}
}  // namespace

HttpRequest CloudFileClient::FormRequest(const std::string& url, const cloud_wire::Fields& fields) {
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.headers = {"Content-Type: application/x-www-form-urlencoded"};
  r.body = cloud_wire::UrlEncodeForm(fields);
  ApplyLimits(r);
  return r;
}

HttpRequest CloudFileClient::UploadRequest(const std::string& url, const std::string& apiKey,
                                           const std::string& fileName, const std::string& userField,
                                           const std::string& timestamp, const std::string& bytes) {
  const cloud_wire::Fields fields = {
      {"apiKey", apiKey}, {"putFile", fileName}, {"timestamp", timestamp}, {"user", userField}};
  // The boundary is checked against these very fields and bytes, so it comes after both are final,
  // and header and body must carry the same one.
  const std::string boundary = cloud_wire::MakeBoundary(fields, bytes);
  HttpRequest r;
  r.method = "POST";
  r.url = url;
  r.headers = {"Content-Type: multipart/form-data; boundary=" + boundary};
  r.body = cloud_wire::MultipartForm(fields, boundary, "data", "data.dat", "multipart/form-data", bytes);
  ApplyLimits(r);
  return r;
}

void CloudFileClient::Begin() {
  done = false;
  error.clear();
  errorCode = 0;
}

// done is set last, once error and errorCode are in place. Download may come here twice, and the
// later outcome replaces the earlier.
void CloudFileClient::Finish(const cloud_wire::Outcome& outcome) {
  error = outcome.error;
  errorCode = outcome.errorCode;
  done = true;
}

// The arguments are held by value, since this coroutine suspends and a reference to a caller's
// local could die meanwhile.
Task CloudFileClient::Exchange(HttpRequest request, cloud_wire::Request kind, std::string fileName) {
  call_ = HttpExchange::Start(std::move(request));
  // A plain pointer in the wait: the member keeps the exchange, and g++ 12 mishandles awaited temporaries that
  // own one.
  HttpExchange* pending = call_.get();
  co_await WaitUntil{[pending] { return pending->done(); }};
  // Copied out before the reset below drops this client's hold on the exchange; Download still
  // needs the body afterwards.
  response_ = call_->response();
  call_.reset();
  Finish(cloud_wire::Decide(kind, response_, fileName));
}

Task CloudFileClient::Upload(std::string fileName, std::string user, std::string pass) {
  Begin();
  // The file is read before anything is sent: a save that cannot be read must never go up as empty content.
  std::optional<std::string> bytes;
  std::optional<double> modified;
  std::string problem;
  // A missing file, unfit content and a SaveFileError all end as one problem text, so a single
  // exit below reports them with code 4.
  try {
    bytes = DataManager::ReadSaveFileBytes();
    modified = DataManager::SaveFileModifiedTime();
    if (!bytes || !modified)
      problem = "there is no save file";
    else if (auto why = SaveFile::ContentProblem(*bytes))
      problem = *why;
  } catch (const SaveFileError& e) {
    problem = e.what();
  }
  if (!problem.empty()) {
    Finish(cloud_wire::Outcome{LOCAL_FILE_FAILURE, "Error: the save file cannot be read: " + problem});
    co_return;
  }
  HttpRequest request = UploadRequest(url_, apiKey_, fileName, cloud_wire::UserField(user, pass),
                                      cloud_wire::Timestamp(*modified), *bytes);
  co_await Exchange(std::move(request), cloud_wire::Request::Upload, fileName);
}

Task CloudFileClient::Download(std::string fileName, std::string user, std::string pass, int64_t timestamp) {
  Begin();
  cloud_wire::Fields fields;
  fields.emplace_back("apiKey", apiKey_);
  fields.emplace_back("getFile", fileName);
  fields.emplace_back("user", cloud_wire::UserField(user, pass));
  // Zero, the default, and negative values leave the field out of the form.
  if (timestamp >= 1) fields.emplace_back("timestamp", std::to_string(timestamp));
  HttpRequest request = FormRequest(url_, fields);
  co_await Exchange(std::move(request), cloud_wire::Request::Download, fileName);
  // The body of a failed answer may be an error page, so it must not reach the restore.
  if (failed()) co_return;
  std::string problem;
  // Restored keeps the success that Exchange recorded; the other two results overwrite it with
  // code 5 or 4.
  switch (DataManager::RestoreSaveFile(response_.body, problem)) {
    case DataManager::RestoreResult::Restored: break;
    case DataManager::RestoreResult::NotASaveFile:
      Finish(cloud_wire::Outcome{NOT_A_SAVE, "File " + fileName + " on the server is not a readable save file (" +
                                                 cloud_wire::CleanServerText(problem) + ")."});
      break;
    case DataManager::RestoreResult::WriteFailed:
      Finish(cloud_wire::Outcome{LOCAL_FILE_FAILURE, "Error: the save file could not be written: " + problem});
      break;
  }
  response_.body.clear();
}

Task CloudFileClient::Delete(std::string fileName, std::string user, std::string pass) {
  Begin();
  cloud_wire::Fields fields;
  fields.emplace_back("apiKey", apiKey_);
  fields.emplace_back("deleteFile", fileName);
  fields.emplace_back("user", cloud_wire::UserField(user, pass));
  HttpRequest request = FormRequest(url_, fields);
  co_await Exchange(std::move(request), cloud_wire::Request::Delete, fileName);
}
