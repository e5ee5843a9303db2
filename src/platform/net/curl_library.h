#pragma once
// CurlLibrary: libcurl, opened when the first HTTPS exchange starts instead of when the program loads.
// Linked in, it and the two dozen libraries it needs cost the dynamic linker about 8 ms before main() on
// every start, and most runs never make a request. The functions are those of <curl/curl.h>.
#include <curl/curl.h>

#include <string>

struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);

  // Opened and globally initialised once per process, from any thread; nullptr (with `error` set) when the
  // library or one of its functions is missing.
  static const CurlLibrary* Load(std::string& error);
};
