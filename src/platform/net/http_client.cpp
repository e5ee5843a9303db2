/*
 * Runs one HTTPS request through libcurl and returns either a status and body or a transport
 * error. Start moves the request into the exchange and calls Perform on a worker thread, which
 * writes the response and then sets done_ with release order; done() loads it with acquire, so a
 * true result makes the whole response visible. cancel_ travels the other way: the destructor sets
 * it, the progress callback polls it, and the join follows.
 */
#include "platform/net/http_client.h"

#include "platform/net/curl_library.h"

namespace {
// What the two callbacks share. It lives on Perform's stack, which is enough because easy_perform
// blocks until the transfer ends.
struct Transfer {
  std::string* body;
  size_t cap;
  bool tooLarge = false;
  const std::atomic<bool>* cancel;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Tested before appending, so the body never passes the cap. With a cap of 1,048,576 and
  // 1,048,000 bytes held, a block of 576 still fits and one of 577 ends the transfer.
  if (t->body->size() + n > t->cap) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body->append(data, n);
  return n;
}

// A non-zero result makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. Relaxed order is enough,
// since the flag carries no other data with it.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}
}  // namespace

HttpResponse HttpExchange::Perform(const HttpRequest& request, const std::atomic<bool>* cancel) {
  HttpResponse out;
  const CurlLibrary* c = CurlLibrary::Load(out.transportError);
  if (!c) {
    out.transportFailed = true;
    return out;
  }
  CURL* curl = c->easy_init();
  if (!curl) {
    out.transportFailed = true;
    out.transportError = "cannot start a network request";
    return out;
  }
  char errorText[CURL_ERROR_SIZE] = {0};
  Transfer transfer{&out.body, request.maxResponseBytes, false, cancel};
  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = c->slist_append(headers, h.c_str());
  if (request.method == "POST") headers = c->slist_append(headers, "Expect:");  // no 100-continue round trip

  c->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  c->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  c->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.caFile.empty()) c->easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
  // Keeps libcurl from using signals for its time-outs, which would not suit a worker thread.
  c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // easy_setopt is variadic, so each number must be cast to the exact type libcurl reads: 10
  // seconds is passed as the long 10000.
  c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutSeconds * 1000));
  c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutSeconds * 1000));
  c->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytesPerSecond);
  c->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.lowSpeedSeconds);
  // Refuses early when the server announces a larger size; OnData enforces the cap when no size is
  // announced.
  c->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxResponseBytes));
  c->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
  c->easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  c->easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  if (headers) c->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (request.method == "POST") {
    c->easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the request must outlive easy_perform. The
    // explicit size lets the body contain zero bytes.
    c->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  } else {
    c->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode rc = c->easy_perform(curl);
  // Only transport trouble lands here; a 404 is CURLE_OK with status 404. tooLarge is checked
  // first because libcurl itself would report just a write error.
  if (rc != CURLE_OK) {
    out.transportFailed = true;
    if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
      out.transportError = "the answer is larger than " + std::to_string(request.maxResponseBytes) + " bytes";
    else if (rc == CURLE_ABORTED_BY_CALLBACK)
      out.transportError = "cancelled";
    else
      out.transportError = errorText[0] ? errorText : c->easy_strerror(rc);
    out.body.clear();
  } else {
    c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
  }
  // The handle refers to this list during the transfer, so it is freed only afterwards; a null
  // list is accepted.
  c->slist_free_all(headers);
  c->easy_cleanup(curl);
  return out;
}

std::shared_ptr<HttpExchange> HttpExchange::Start(HttpRequest request) {
  std::shared_ptr<HttpExchange> call(new HttpExchange());
  call->request_ = std::move(request);
  // A raw pointer, because a shared_ptr held by the worker could make the worker run the
  // destructor and join itself.
  HttpExchange* self = call.get();
  call->worker_ = std::thread([self] {
    self->response_ = Perform(self->request_, &self->cancel_);
    self->done_.store(true, std::memory_order_release);
  });
  return call;
}

HttpExchange::~HttpExchange() {
  cancel_.store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
}
