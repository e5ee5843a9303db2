/*
 * Turns a type's mangled name into readable text for error logs, keeping the raw name if
 * demangling fails; std::free releases the buffer that __cxa_demangle allocates.
 */
#include "platform/engine/singleton_component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/engine/log.h"

std::string DemangledTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? name.get() : type.name();
}

void LogTypeError(const std::type_info& type, const char* what) { Debug::LogError(DemangledTypeName(type) + what); }
