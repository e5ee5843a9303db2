#pragma once
// PONDREL_ASSERT: misuse of an API is a programmer error: stop with a message that says how to fix it.
// Apart from the log so that the many headers that assert do not pull the log into every file.

[[noreturn]] void PondrelAssertFail(const char* expr, const char* message, const char* file, int line);
#define PONDREL_ASSERT(cond, message) ((cond) ? (void)0 : PondrelAssertFail(#cond, message, __FILE__, __LINE__))
