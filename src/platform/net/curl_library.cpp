/*
 * Opens libcurl at run time and fills one process-wide table with its functions, which callers use
 * in place of linked symbols. The first Load does the work inside call_once: open the library,
 * look up each symbol, run the global start-up. The table's address is published only after all of
 * that succeeds, so a non-null result is complete. Later calls return the same pointer or repeat
 * the stored failure; a failed load is not tried again.
 */
#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace {
// F comes from the pointer passed in, so the cast takes on the declared signature; nothing checks
// it against the library.
template <typename F>
bool Find(void* lib, const char* name, F& out, std::string& missing) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out) missing = name;
  return out != nullptr;
}
}  // namespace

const CurlLibrary* CurlLibrary::Load(std::string& error) {
  static CurlLibrary api;
  static const CurlLibrary* loaded = nullptr;
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      failure = std::string("cannot load libcurl: ") + (why ? why : "libcurl.so.4 not found");
      return;
    }
    CURLcode (*globalInit)(long) = nullptr;
    std::string missing;
    // The && chain stops at the first absent symbol, so `missing` names exactly that one.
    const bool all = Find(lib, "curl_global_init", globalInit, missing) &&
                     Find(lib, "curl_easy_init", api.easy_init, missing) &&
                     Find(lib, "curl_easy_setopt", api.easy_setopt, missing) &&
                     Find(lib, "curl_easy_perform", api.easy_perform, missing) &&
                     Find(lib, "curl_easy_getinfo", api.easy_getinfo, missing) &&
                     Find(lib, "curl_easy_cleanup", api.easy_cleanup, missing) &&
                     Find(lib, "curl_easy_strerror", api.easy_strerror, missing) &&
                     Find(lib, "curl_slist_append", api.slist_append, missing) &&
                     Find(lib, "curl_slist_free_all", api.slist_free_all, missing);
    if (!all) {
      failure = "libcurl has no " + missing;
      return;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      failure = "libcurl cannot start";
      return;
    }
    loaded = &api;  // kept open for the rest of the process, as a linked library would be
  });
  if (!loaded) error = failure;
  return loaded;
}
